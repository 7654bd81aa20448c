#include "network/InterfaceMonitor.h"

#include "platform/AddressChangeSocket.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace orvanta {

InterfaceMonitor::InterfaceMonitor(InterfaceType interfaceType) : interfaceType_(interfaceType) {}

InterfaceMonitor::~InterfaceMonitor() = default;

void InterfaceMonitor::start() {
    if (routeSocket_) return;
    const int fd = AddressChangeSocket::open();
    // Completions of the socket run on queue_ (its executor is the queue's strand).
    routeSocket_.emplace(queue_.executor(), fd);

    // The socket is open before the first look, so no change after it goes unseen.
    queue_.async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->evaluate();
            self->waitForRouteMessages();
        }
    });
}

void InterfaceMonitor::waitForRouteMessages() {
    routeSocket_->async_wait(asio::posix::descriptor_base::wait_read,
                             [weak = weak_from_this()](const std::error_code& error) {
                                 const auto self = weak.lock();
                                 if (!self || error) return;  // gone, or the socket was closed
                                 self->drainRouteMessages();
                                 self->evaluate();
                                 self->waitForRouteMessages();
                             });
}

// What the messages say does not matter: any link, address or route change triggers a fresh look.
void InterfaceMonitor::drainRouteMessages() { AddressChangeSocket::drain(routeSocket_->native_handle()); }

void InterfaceMonitor::evaluate() {
    WiFiAddress now = currentWiFiAddress();
    const bool changed =
        now.address != lastKnown_.address || (now.address && now.interfaceName != lastKnown_.interfaceName);
    lastKnown_ = now;
    if (changed && onChange) onChange(now);
}

WiFiAddress InterfaceMonitor::currentWiFiAddress() {
    WiFiAddress current{WiFiInterface::current(), std::nullopt};
    if (current.interfaceName) current.address = currentIPv4Address(*current.interfaceName);
    return current;
}

std::optional<std::string> InterfaceMonitor::currentIPv4Address(const std::string& interfaceName) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> result;
    for (const ifaddrs* entry = list; entry && !result; entry = entry->ifa_next) {
        if (interfaceName != entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char host[1025];
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0) {
            result = host;
        }
    }
    ::freeifaddrs(list);
    return result;
}

}  // namespace orvanta
