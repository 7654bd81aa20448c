#pragma once

#include <string>
#include <vector>

namespace orvanta {

// One Tailscale peer as the status document describes it.
struct TailscaleDevice {
    std::string hostName;
    std::vector<std::string> tailscaleIPs;
    bool online = false;

    const std::string& id() const noexcept { return hostName; }

    friend bool operator==(const TailscaleDevice&, const TailscaleDevice&) = default;
};

}  // namespace orvanta
