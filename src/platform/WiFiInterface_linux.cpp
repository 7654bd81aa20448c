#include "platform/WiFiInterface.h"

#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

namespace orvanta {

namespace {

// Links, addresses and routes come from a netlink dump of the calling thread's network
// namespace; /sys/class/net shows the namespace sysfs was mounted in, so it is read only
// for what nothing else tells: whether a link is Wi-Fi.

struct Link {
    int index = 0;
    std::string name;
    unsigned flags = 0;       // IFF_*
    unsigned short type = 0;  // ARPHRD_*
    std::string kind;         // IFLA_INFO_KIND ("veth", "tun", "bridge"); empty for a hardware device
};

struct DefaultRoute {
    int interfaceIndex = 0;
    std::uint32_t metric = 0;
};

struct Snapshot {
    std::vector<Link> links;             // in index order, as the kernel lists them
    std::set<int> withIPv4Address;       // interface indexes
    std::vector<DefaultRoute> defaults;  // lowest metric first
};

// A descriptor closed when it goes.
class NetlinkSocket {
public:
    NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
        if (fd_ < 0) return;
        // The kernel answers a dump at once; the bound only guards against a wedged socket.
        const timeval timeout{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~NetlinkSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // Sends a dump request of `type` whose body is `header`, then calls onMessage for every
    // reply. False when the dump could not be made or read to its end.
    template <typename Header>
    bool dump(std::uint16_t type, const Header& header, const std::function<void(const nlmsghdr&)>& onMessage) {
        if (fd_ < 0) return false;
        struct {
            nlmsghdr message;
            Header body;
        } request{};
        request.message.nlmsg_len = NLMSG_LENGTH(sizeof(Header));
        request.message.nlmsg_type = type;
        request.message.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.message.nlmsg_seq = ++sequence_;
        request.body = header;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(fd_, &request, request.message.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                     sizeof kernel) < 0) {
            return false;
        }
        // The kernel sizes a dump's batches to the reader's buffer, up to 32 KiB.
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t received = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (received < 0 && errno == EINTR) continue;
            if (received <= 0) return false;
            auto length = static_cast<unsigned>(received);
            for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
                 message = NLMSG_NEXT(message, length)) {
                if (message->nlmsg_seq != sequence_) continue;
                if (message->nlmsg_type == NLMSG_DONE) return true;
                if (message->nlmsg_type == NLMSG_ERROR) return false;
                onMessage(*message);
            }
        }
    }

private:
    int fd_;
    std::uint32_t sequence_ = 0;
};

template <typename Value>
Value attributeValue(const rtattr& attribute) {
    Value value{};
    std::memcpy(&value, RTA_DATA(&attribute), std::min<std::size_t>(sizeof value, RTA_PAYLOAD(&attribute)));
    return value;
}

std::string attributeText(const rtattr& attribute) {
    const auto* text = static_cast<const char*>(RTA_DATA(&attribute));
    return std::string(text, ::strnlen(text, RTA_PAYLOAD(&attribute)));
}

// Calls onAttribute for each attribute in [first, first + length).
void forEachAttribute(const rtattr* first, int length, const std::function<void(const rtattr&)>& onAttribute) {
    for (const rtattr* attribute = first; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        onAttribute(*attribute);
    }
}

Link readLink(const nlmsghdr& message) {
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&message));
    Link link;
    link.index = info->ifi_index;
    link.flags = info->ifi_flags;
    link.type = info->ifi_type;
    forEachAttribute(IFLA_RTA(info), static_cast<int>(IFLA_PAYLOAD(&message)), [&](const rtattr& attribute) {
        if (attribute.rta_type == IFLA_IFNAME) {
            link.name = attributeText(attribute);
        } else if (attribute.rta_type == IFLA_LINKINFO) {
            forEachAttribute(static_cast<const rtattr*>(RTA_DATA(&attribute)),
                             static_cast<int>(RTA_PAYLOAD(&attribute)), [&](const rtattr& nested) {
                                 if (nested.rta_type == IFLA_INFO_KIND) link.kind = attributeText(nested);
                             });
        }
    });
    return link;
}

// A route of the main table to 0.0.0.0/0; a multipath route counts for each of its hops.
void readDefaultRoute(const nlmsghdr& message, std::vector<DefaultRoute>& defaults) {
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&message));
    if (route->rtm_family != AF_INET || route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return;
    std::uint32_t table = route->rtm_table;
    std::uint32_t metric = 0;
    std::vector<int> interfaces;
    forEachAttribute(RTM_RTA(route), static_cast<int>(RTM_PAYLOAD(&message)), [&](const rtattr& attribute) {
        switch (attribute.rta_type) {
            case RTA_TABLE: table = attributeValue<std::uint32_t>(attribute); break;
            case RTA_PRIORITY: metric = attributeValue<std::uint32_t>(attribute); break;
            case RTA_OIF: interfaces.push_back(attributeValue<int>(attribute)); break;
            case RTA_MULTIPATH: {
                auto length = static_cast<int>(RTA_PAYLOAD(&attribute));
                for (const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(&attribute));
                     length >= static_cast<int>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
                     hop->rtnh_len <= length;
                     length -= RTNH_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop)) {
                    interfaces.push_back(hop->rtnh_ifindex);
                }
                break;
            }
            default: break;
        }
    });
    if (table != RT_TABLE_MAIN) return;
    for (const int index : interfaces) defaults.push_back(DefaultRoute{index, metric});
}

std::optional<Snapshot> readSnapshot() {
    NetlinkSocket socket;
    Snapshot snapshot;
    const bool read = socket.dump(RTM_GETLINK, ifinfomsg{}, [&](const nlmsghdr& message) {
        if (message.nlmsg_type == RTM_NEWLINK) snapshot.links.push_back(readLink(message));
    }) && socket.dump(RTM_GETADDR, ifaddrmsg{AF_INET, 0, 0, 0, 0}, [&](const nlmsghdr& message) {
        const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(&message));
        if (message.nlmsg_type == RTM_NEWADDR && address->ifa_family == AF_INET) {
            snapshot.withIPv4Address.insert(static_cast<int>(address->ifa_index));
        }
    }) && socket.dump(RTM_GETROUTE, rtmsg{AF_INET, 0, 0, 0, 0, 0, 0, 0, 0}, [&](const nlmsghdr& message) {
        if (message.nlmsg_type == RTM_NEWROUTE) readDefaultRoute(message, snapshot.defaults);
    });
    if (!read) return std::nullopt;
    std::stable_sort(snapshot.defaults.begin(), snapshot.defaults.end(),
                     [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
    return snapshot;
}

// Tunnels that look like Ethernet: a tap device (ZeroTier, OpenVPN in tap mode) and the
// kernel's Ethernet-over-IP tunnels.
bool isTunnelKind(std::string_view kind) {
    constexpr std::string_view tunnels[] = {"tun", "vxlan", "geneve", "gretap", "ip6gretap", "erspan", "ip6erspan"};
    return std::find(std::begin(tunnels), std::end(tunnels), kind) != std::end(tunnels);
}

// Loopback, point-to-point links and tunnels never serve the local network. WireGuard and
// tun devices (tailscale0, wt0) have no link-layer type of their own (ARPHRD_NONE), and GRE,
// IPIP and SIT tunnels have theirs: only an Ethernet-like link counts, Wi-Fi included.
bool qualifies(const Link& link) {
    if (link.flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) return false;
    return link.type == ARPHRD_ETHER && !isTunnelKind(link.kind);
}

bool isWiFi(const Link& link) {
    const std::filesystem::path device = std::filesystem::path("/sys/class/net") / link.name;
    std::error_code ignored;
    return std::filesystem::exists(device / "wireless", ignored) ||
           std::filesystem::exists(device / "phy80211", ignored);
}

std::optional<std::string> chooseByRule() {
    const std::optional<Snapshot> snapshot = readSnapshot();
    if (!snapshot) return std::nullopt;

    std::vector<const Link*> candidates;
    for (const Link& link : snapshot->links) {
        if (!qualifies(link)) continue;
        if (link.name == "en0") return link.name;
        candidates.push_back(&link);
    }
    std::vector<const Link*> wifi;
    for (const Link* link : candidates) {
        if (isWiFi(*link)) wifi.push_back(link);
    }
    const auto upLink = [&](const std::vector<const Link*>& among, int index) -> const Link* {
        for (const Link* link : among) {
            if (link->index == index && (link->flags & IFF_UP)) return link;
        }
        return nullptr;
    };

    for (const DefaultRoute& route : snapshot->defaults) {
        if (const Link* link = upLink(wifi, route.interfaceIndex)) return link->name;
    }
    for (const Link* link : wifi) {
        if ((link->flags & IFF_UP) && snapshot->withIPv4Address.contains(link->index)) return link->name;
    }
    for (const DefaultRoute& route : snapshot->defaults) {
        if (const Link* link = upLink(candidates, route.interfaceIndex)) return link->name;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WiFiInterface::current() {
    // Read-only: nothing in the process sets its environment once threads run.
    const char* named = std::getenv(overrideVariable);
    if (named && *named) return std::string(named);
    return chooseByRule();
}

}  // namespace orvanta
