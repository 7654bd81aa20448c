#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvanta {

// A profile object in devices.json that cannot be read; what() names the key and the fault.
class DeviceProfileDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored iPhone: its captured RemotePairing service, the mesh-VPN peer (or typed
// address) that reaches it when it is away, the tunnel ports to relay, and whether the
// user left its bridge on. A plain value; statuses, bridges and list rows key on id().
struct DeviceProfile {
    std::string displayName;
    std::string bonjourName;
    std::string bonjourHost;
    std::string serviceType;
    std::uint16_t remotePairingPort = 0;  // 0 while unknown
    std::uint16_t tunnelPortRangeStart = 0;
    std::uint16_t tunnelPortRangeEnd = 0;   // inclusive
    std::optional<std::string> providerID;  // "tailscale", "zerotier", "netbird" or "manual"
    std::string providerHostName;
    std::string providerIP;
    std::map<std::string, std::string> txtRecord;
    std::optional<bool> bridgeEnabled;  // absent counts as false

    // bonjourHost, "#", providerID (empty when absent).
    std::string id() const;
    // "Manual IP", the registered provider's display name, else "Tailscale".
    std::string providerDisplayName() const;

    // A new profile: the RemotePairing service type, port unknown, tunnel ports
    // 55000-58000, no provider, bridge stored as off.
    static DeviceProfile draft(std::string displayName);

    // The object form of devices.json, keys in field order.
    nlohmann::ordered_json toJSON() const;
    // Throws DeviceProfileDecodingError. Profiles written before providers existed
    // (no "providerID") read as Tailscale profiles from their "tailscale…" keys.
    static DeviceProfile fromJSON(const nlohmann::json& object);

    bool operator==(const DeviceProfile&) const = default;
};

}  // namespace orvanta
