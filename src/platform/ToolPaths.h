#pragma once

#include <string>

namespace orvanta {

// The absolute paths of the system tools the app runs. The defaults are the designed
// platform's locations; tests point them at stand-ins. Handed down by the coordinator to
// every component that runs a tool.
struct ToolPaths {
    std::string dnsSd = "/usr/bin/dns-sd";
    std::string log = "/usr/bin/log";
    std::string xcrun = "/usr/bin/xcrun";
    std::string ps = "/bin/ps";
    std::string zip = "/usr/bin/zip";
};

}  // namespace orvanta
