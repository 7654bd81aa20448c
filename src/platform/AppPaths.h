#pragma once

#include <filesystem>

namespace orvanta {

// Where the app keeps its files.
class AppPaths {
public:
    // The user's application-support folder: ~/Library/Application Support on macOS,
    // $XDG_DATA_HOME (else ~/.local/share) elsewhere. Not created here.
    static std::filesystem::path applicationSupportDirectory();
    // The app's own folder inside it, "Orvanta".
    static std::filesystem::path applicationDirectory();
    static std::filesystem::path temporaryDirectory();
};

}  // namespace orvanta
