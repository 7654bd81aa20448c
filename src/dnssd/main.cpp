// orvanta-dns-sd: the zone dump and the proxy registration of the platform's dns-sd tool,
// done through avahi-daemon.
#include "dnssd/CommandLine.h"
#include "dnssd/DnsSdTool.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return orvanta::DnsSdTool::run(orvanta::CommandLine::parse(arguments));
}
