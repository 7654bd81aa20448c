#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// One element of devicectl's device list. Every field is optional in the document.
struct DeviceCtlDevice {
    std::optional<std::string> identifier;
    std::optional<std::string> udid;
    std::optional<std::string> name;  // the user-visible device name
    std::vector<std::string> potentialHostnames;
    std::optional<std::string> tunnelState;  // as reported, e.g. "connected", "unavailable"

    bool operator==(const DeviceCtlDevice&) const = default;
};

}  // namespace orvanta
