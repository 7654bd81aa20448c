#pragma once

#include "platform/SerialQueue.h"

#include <asio/posix/stream_descriptor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvanta {

// Watches the Wi-Fi interface's IPv4 address (always `en0`) and reports each change once:
// link and IPv4 address changes arrive on the platform's address-change socket, read on
// the monitor's queue, and each batch of them, like the first look right after start(), re-reads the
// address. Make it with std::make_shared; there is no stop.
class InterfaceMonitor : public std::enable_shared_from_this<InterfaceMonitor> {
public:
    // Kept for the designed platform, whose path monitor is restricted to one interface
    // type; the address watched is en0's whatever the type.
    enum class InterfaceType { wifi, wiredEthernet, cellular, loopback, other };

    explicit InterfaceMonitor(InterfaceType interfaceType = InterfaceType::wifi);
    ~InterfaceMonitor();
    InterfaceMonitor(const InterfaceMonitor&) = delete;
    InterfaceMonitor& operator=(const InterfaceMonitor&) = delete;

    // Called on the monitor's queue with en0's new address, none when it has lost it.
    // Set before start(). The first address found after start() counts as a change.
    std::function<void(const std::optional<std::string>& address)> onChange;

    // Starts watching; a second call does nothing. Throws std::system_error when the
    // route socket cannot be opened.
    void start();

    // The first IPv4 address of the named interface as numeric text, or none. Stateless,
    // any thread.
    static std::optional<std::string> currentIPv4Address(const std::string& interfaceName);

private:
    void waitForRouteMessages();
    void drainRouteMessages();
    void evaluate();

    InterfaceType interfaceType_;
    SerialQueue queue_{"com.local.rilo.Orvanta.interface-monitor"};
    std::optional<asio::posix::stream_descriptor> routeSocket_;  // on queue_ once started
    std::optional<std::string> lastKnownIP_;                     // queue_ only
};

}  // namespace orvanta
