#pragma once

#include "network/WiFiAddress.h"
#include "platform/SerialQueue.h"

#include <asio/posix/stream_descriptor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvanta {

// Watches the Wi-Fi interface's IPv4 address and reports each change once: link, IPv4
// address and route changes arrive on the platform's address-change socket, read on the
// monitor's queue, and each batch of them, like the first look right after start(), chooses
// the interface again (WiFiInterface) and re-reads its address, so a move from Wi-Fi to a
// cable is followed. Make it with std::make_shared; there is no stop.
class InterfaceMonitor : public std::enable_shared_from_this<InterfaceMonitor> {
public:
    // Kept for the designed platform, whose path monitor is restricted to one interface
    // type; the interface watched is the one WiFiInterface chooses whatever the type.
    enum class InterfaceType { wifi, wiredEthernet, cellular, loopback, other };

    explicit InterfaceMonitor(InterfaceType interfaceType = InterfaceType::wifi);
    ~InterfaceMonitor();
    InterfaceMonitor(const InterfaceMonitor&) = delete;
    InterfaceMonitor& operator=(const InterfaceMonitor&) = delete;

    // Called on the monitor's queue with the new address (none when the interface has lost
    // it or none qualifies) and the interface it was read from. A change is a new address,
    // or the same address on another interface; with no address either way, a change of
    // interface alone is none. Set before start(). The first address found after start()
    // counts as a change.
    std::function<void(const WiFiAddress& change)> onChange;

    // Starts watching; a second call does nothing. Throws std::system_error when the
    // route socket cannot be opened.
    void start();

    // The first IPv4 address of the named interface as numeric text, or none. Stateless,
    // any thread.
    static std::optional<std::string> currentIPv4Address(const std::string& interfaceName);
    // The interface WiFiInterface chooses now and its first IPv4 address. Any thread.
    static WiFiAddress currentWiFiAddress();

private:
    void waitForRouteMessages();
    void drainRouteMessages();
    void evaluate();

    InterfaceType interfaceType_;
    SerialQueue queue_{"com.local.rilo.Orvanta.interface-monitor"};
    std::optional<asio::posix::stream_descriptor> routeSocket_;  // on queue_ once started
    WiFiAddress lastKnown_;                                      // queue_ only
};

}  // namespace orvanta
