#include "proxy/ProxyBridgeText.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace orvanta {

namespace {
constexpr std::string_view noLocalAddressOpening = "Could not read local IP (";
}

std::string ProxyBridgeText::noLocalAddress(const std::string& interfaceLabel) {
    return std::string(noLocalAddressOpening) + interfaceLabel + ")";
}

bool ProxyBridgeText::isNoLocalAddress(const std::string& text) {
    return text.starts_with(noLocalAddressOpening) && text.ends_with(")");
}

std::string ProxyBridgeText::stillLive(const std::string& bonjourHost, const std::string& detail) {
    return "'" + bonjourHost + "' is still live on the local network [" + detail +
           "] \u2014 bridge not started before the device is actually remote (risk of conflict).";
}

std::string ProxyBridgeText::unreachable(const std::string& providerIP, std::uint16_t port,
                                         RemotePairingProbeResult probe, const std::string& providerDisplayName) {
    const std::string where = providerIP + ":" + std::to_string(port);
    switch (probe) {
        case RemotePairingProbeResult::refused:
            return where +
                   " refused the connection \u2014 the device's RemotePairing port may have changed. Use 'Scan port' "
                   "to find the current port.";
        case RemotePairingProbeResult::noResponse:
            return where + " is not responding \u2014 confirm " + providerDisplayName + " is connected on the iPhone.";
        case RemotePairingProbeResult::openButSilent:
            return where + " is open but not speaking the RemotePairing protocol (this port is likely " +
                   providerDisplayName + "'s own service). Use 'Scan port' to find the correct port.";
        case RemotePairingProbeResult::speaksRemotePairing: return {};
    }
    return {};
}

std::string ProxyBridgeText::scanFailed(const std::string& providerIP, const std::string& providerDisplayName,
                                        const std::vector<std::uint16_t>& openButSilent) {
    const std::string& d = providerDisplayName;
    std::string text = "No RemotePairing service found on " + providerIP + " (scanned 49152-65535). ";
    if (openButSilent.empty())
        return text + "None of the device's ports responded \u2014 confirm " + d + " is connected on the iPhone.";
    std::vector<std::uint16_t> ports = openButSilent;
    std::sort(ports.begin(), ports.end());
    std::string listed;
    for (std::size_t i = 0; i < ports.size() && i < 6; ++i) {
        if (i) listed += ", ";
        listed += std::to_string(ports[i]);
    }
    return text + "The " + d + " connection is healthy (open ports that don't speak the protocol: " + listed +
           ") \u2014 so the problem isn't the network, the iPhone isn't exposing remotepairingd on the " + d +
           " interface. On the iPhone, check Settings > Developer > Wireless Debugging and confirm " + d +
           " allows incoming connections.";
}

std::string ProxyBridgeText::controlChannelFailed(const std::string& transport, std::uint16_t localPort,
                                                  const std::string& error) {
    return transport + " relay for the RemotePairing control channel (local port " + std::to_string(localPort) +
           ") failed after it was already up: " + error + ".";
}

std::string ProxyBridgeText::notEnoughOpenFiles(std::size_t needed, std::size_t free) {
    return "Not enough open files for this bridge [needs " + std::to_string(needed) + ", " + std::to_string(free) +
           " free]. Stop another bridge or raise the open-files limit, then switch it on again.";
}

std::string ProxyBridgeText::probeReason(RemotePairingProbeResult probe) {
    switch (probe) {
        case RemotePairingProbeResult::refused: return "connection refused, port closed";
        case RemotePairingProbeResult::noResponse: return "no response";
        case RemotePairingProbeResult::openButSilent: return "port open but not speaking RemotePairing protocol";
        case RemotePairingProbeResult::speaksRemotePairing: return "speaks RemotePairing";
    }
    return {};
}

std::string ProxyBridgeText::plainDescription(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().message();
    return error.what();
}

}  // namespace orvanta
