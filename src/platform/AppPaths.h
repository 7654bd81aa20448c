#pragma once

#include <filesystem>
#include <optional>

namespace orvanta {

// Where the app and the user keep their files, as this platform names the places.
class AppPaths {
public:
    // The user's application-support folder: $XDG_DATA_HOME (else ~/.local/share) on
    // Linux. Not created here.
    static std::filesystem::path applicationSupportDirectory();
    // The app's own folder inside it, "Orvanta".
    static std::filesystem::path applicationDirectory();
    static std::filesystem::path temporaryDirectory();
    // The user's configuration folder: $XDG_CONFIG_HOME (else ~/.config) on Linux.
    static std::filesystem::path configurationDirectory();
    // $HOME, else the user database's entry; none when neither names one.
    static std::optional<std::filesystem::path> homeDirectory();
    // This process's executable. Throws std::system_error when it cannot be found.
    static std::filesystem::path executablePath();
};

}  // namespace orvanta
