#pragma once

#include <filesystem>
#include <string>

namespace orvanta {

// The absolute paths of the system tools the app runs. The defaults are the designed
// platform's locations, but for dns-sd where this platform has its own; tests point them at
// stand-ins. Handed down by the coordinator to every component that runs a tool.
struct ToolPaths {
    std::string dnsSd = defaultDnsSd();
    std::string log = "/usr/bin/log";
    std::string xcrun = "/usr/bin/xcrun";
    std::string ps = "/bin/ps";
    std::string zip = "/usr/bin/zip";

    // The tool behind the zone dump and the proxy registration. On Linux that is the app's
    // own orvanta-dns-sd, which does both command lines through avahi-daemon, found by
    // dnsSdFor() from this process's executable.
    static std::string defaultDnsSd();
    // orvanta-dns-sd for the app at the executable's path: beside it when it is there (a
    // build tree), else where `cmake --install` puts it, in the libexec folder.
    static std::string dnsSdFor(const std::filesystem::path& executable);
};

}  // namespace orvanta
