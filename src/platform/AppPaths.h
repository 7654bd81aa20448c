#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// Where the app and the user keep their files, as this platform names the places.
class AppPaths {
public:
    // What the places are found from. current() reads this process's environment, user
    // database entry and temporary folder; tests give their own.
    struct Environment {
        std::optional<std::string> home;              // $HOME
        std::optional<std::string> userDatabaseHome;  // the home folder of the user's passwd entry
        std::optional<std::string> dataHome;          // $XDG_DATA_HOME
        std::optional<std::string> configHome;        // $XDG_CONFIG_HOME
        std::optional<std::string> runtimeDirectory;  // $XDG_RUNTIME_DIR
        std::filesystem::path temporaryFolder;
        uid_t uid = 0;  // whose the app's folders must be

        static Environment current();
    };

    // The user's application-support folder: $XDG_DATA_HOME (else ~/.local/share) on
    // Linux. Not created here.
    static std::filesystem::path applicationSupportDirectory(const Environment& environment = Environment::current());
    // The app's own folder inside it, "Orvanta".
    static std::filesystem::path applicationDirectory(const Environment& environment = Environment::current());
    static std::filesystem::path temporaryDirectory();
    // The user's configuration folder: $XDG_CONFIG_HOME (else ~/.config) on Linux.
    static std::filesystem::path configurationDirectory(const Environment& environment = Environment::current());
    // $HOME, else the user database's entry; none when neither names one. The folders
    // above then lie in homeStandIn() instead, never in a folder other users share.
    static std::optional<std::filesystem::path> homeDirectory(const Environment& environment = Environment::current());
    // A folder of the app's own in the temporary folder, named with the user id.
    static std::filesystem::path homeStandIn(const Environment& environment = Environment::current());
    // Where the single-instance socket lives: the session's runtime folder
    // ($XDG_RUNTIME_DIR on Linux) when one is named, else a folder of the app's own in the
    // temporary folder, named with the user id. Never the root folder.
    static std::filesystem::path runtimeDirectory(const Environment& environment = Environment::current());

    // Makes the app's own folders ready before anything uses them: its folder in the
    // application-support folder, the runtime folder when it is the app's own, and the
    // home stand-in when there is no home. Each is created 0700, or set to 0700 when the
    // user's own has group or other write bits. None when all may be used; else the line
    // for the user: "Orvanta cannot use {path}: it belongs to another user."
    static std::optional<std::string> prepareOwnFolders(const Environment& environment = Environment::current());

    // This process's executable. Throws std::system_error when it cannot be found.
    static std::filesystem::path executablePath();

private:
    // The runtime folder the session names, if any.
    static std::optional<std::filesystem::path> sessionRuntimeDirectory(const Environment& environment);
};

}  // namespace orvanta
