#pragma once

#include "platform/WiFiInterface.h"

#include <optional>
#include <string>

namespace orvanta {

// The interface that stands for en0 and its first IPv4 address, read together, so that
// what listens on the address and what advertises on the interface agree.
struct WiFiAddress {
    std::optional<std::string> interfaceName;  // none while no interface qualifies
    std::optional<std::string> address;        // none when it has no IPv4 address

    // How texts name the interface: its name, or "Wi-Fi" while none is chosen.
    std::string interfaceLabel() const { return WiFiInterface::label(interfaceName); }

    bool operator==(const WiFiAddress&) const = default;
};

}  // namespace orvanta
