#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace orvanta {

// One sighting of a RemotePairing service on the local network, as the zone dump showed it.
struct CapturedBonjourService {
    std::string name;                   // record name: the instance name as dns-sd prints it (escaped form)
    std::string serviceType;            // the capture's service type at the time of the sighting
    std::string domain;                 // the capture's domain at the time of the sighting
    std::string host;                   // SRV target without its trailing dot, conflict suffix removed if recovered
    std::optional<std::uint16_t> port;  // always set in what the capture reports
    std::map<std::string, std::string> txt;  // empty until a TXT line was seen
    std::chrono::system_clock::time_point lastSeen;
    std::optional<std::string> resolvedDeviceName;  // filled in later from devicectl

    // Services are identified by their host; two sightings of one service share it.
    const std::string& id() const noexcept { return host; }

    // Every field counts, lastSeen included: two sightings are never equal.
    bool operator==(const CapturedBonjourService&) const = default;
};

}  // namespace orvanta
