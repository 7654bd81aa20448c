#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// Adds the application to the user's login items or takes it out again. On Linux the login
// item is an XDG autostart entry that starts this executable; the entry itself is the
// state, so there is nothing to keep here. Failures are the system's own, thrown as
// std::system_error.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    // Writes (or rewrites) the entry for this executable. Enabling twice is fine.
    static void enable();
    // Removes the entry; fine when there is none.
    static void disable();
    // Whether an entry that starts this executable is in place and switched on.
    static bool isEnabled();

    // The same on a given autostart folder and executable.
    static void enable(const std::filesystem::path& autostartDirectory, const std::filesystem::path& executable);
    static void disable(const std::filesystem::path& autostartDirectory);
    static bool isEnabled(const std::filesystem::path& autostartDirectory, const std::filesystem::path& executable);

    // $XDG_CONFIG_HOME/autostart when that is an absolute path, else ~/.config/autostart.
    static std::filesystem::path autostartDirectory();
    // This process's executable (/proc/self/exe).
    static std::filesystem::path currentExecutable();
    // The entry's file name inside the autostart folder.
    static std::string entryFileName();

    // The entry's whole text for an executable.
    static std::string desktopEntry(const std::filesystem::path& executable);
    // The value of the entry's Exec key: the path quoted as one argument, escaped as a
    // desktop entry's string value.
    static std::string execValue(const std::filesystem::path& executable);
    // The program an Exec value starts, or none when the value is malformed.
    static std::optional<std::string> programOfExecValue(const std::string& value);
};

}  // namespace orvanta
