#pragma once

#include <optional>
#include <string>

namespace orvanta {

// The network interface this machine serves the local network on, which the designed
// platform always names en0. Bridges listen on its address and advertise on it.
//
// On Linux one rule picks it, asked anew on every call: an interface named en0 (the
// designed name, and the tests' veth); else a Wi-Fi interface that carries the IPv4
// default route; else a Wi-Fi interface that is up with an IPv4 address; else the
// interface of the IPv4 default route. Loopback, point-to-point and tunnel interfaces never
// count: a mesh VPN acting as an exit node may carry the default route. The environment
// variable ORVANTA_INTERFACE, when set and not empty, names one outright.
class WiFiInterface {
public:
    WiFiInterface() = delete;

    static constexpr const char* overrideVariable = "ORVANTA_INTERFACE";

    // The interface's name, or none while no interface qualifies. Asks the kernel each
    // time (the calling thread's network namespace); any thread.
    static std::optional<std::string> current();

    // How texts name it: its name, or "Wi-Fi" while none is chosen.
    static std::string label(const std::optional<std::string>& name);
};

}  // namespace orvanta
