#pragma once

#include <string>
#include <vector>

namespace orvanta {

// One peer of a mesh VPN, as its provider reports it.
struct MeshVPNDevice {
    std::string hostName;
    // In the provider's order; a new profile takes the first as its address.
    std::vector<std::string> ipAddresses;
    bool online = false;

    const std::string& id() const noexcept { return hostName; }

    friend bool operator==(const MeshVPNDevice&, const MeshVPNDevice&) = default;
};

}  // namespace orvanta
