#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvanta {

// A closed range of TCP ports, lowerBound...upperBound.
struct PortRange {
    std::uint16_t lowerBound = 0;
    std::uint16_t upperBound = 0;

    bool operator==(const PortRange&) const = default;
};

// What a port scan found.
struct RemotePairingScanReport {
    // The port whose probe spoke RemotePairing; none when no port did.
    std::optional<std::uint16_t> remotePairingPort;
    // Ports that accepted a connection but never answered the handshake, ascending.
    std::vector<std::uint16_t> openButSilent;

    bool operator==(const RemotePairingScanReport&) const = default;
};

}  // namespace orvanta
