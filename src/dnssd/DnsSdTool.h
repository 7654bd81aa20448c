#pragma once

#include "dnssd/CommandLine.h"

namespace orvanta {

// Runs one parsed command line on Avahi until it is done and gives the exit status: 0 after
// SIGTERM or SIGINT, 1 when the registration cannot stand or the output is gone, 2 for a
// usage error.
class DnsSdTool {
public:
    DnsSdTool() = delete;

    static int run(const CommandLine::Result& commandLine);

private:
    static int runZoneDump(const CommandLine::ZoneDump& request);
    static int runProxyRegistration(const CommandLine::ProxyRegistration& request);
};

}  // namespace orvanta
