#include "network/LocalHostPresenceCheck.h"

#include "platform/UnicodeCase.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <random>

namespace orvanta {
namespace {

constexpr std::uint16_t typeANY = 0x00FF;
constexpr std::uint16_t classINUnicastResponse = 0x8001;
constexpr const char* mdnsGroup = "224.0.0.251";
constexpr std::uint16_t mdnsPort = 5353;
constexpr size_t headerSize = 12;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

void appendUInt16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t readUInt16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]); }

// Uncompressed DNS name: length-prefixed labels of 1 to 63 bytes, then the root.
std::optional<std::vector<std::uint8_t>> encodeName(const std::string& host) {
    // Full lower-case mapping, as responders compare names.
    std::string name = UnicodeCase::lowercased(host);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty()) return std::nullopt;
    std::vector<std::uint8_t> encoded;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        const size_t length = end - start;
        if (length > 63) return std::nullopt;
        if (length > 0) {  // doubled and leading dots add nothing
            encoded.push_back(static_cast<std::uint8_t>(length));
            encoded.insert(encoded.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                           name.begin() + static_cast<std::ptrdiff_t>(end));
        }
        start = end + 1;
    }
    encoded.push_back(0);
    return encoded;
}

std::uint16_t randomTransactionID() {
    std::random_device source;
    return std::uniform_int_distribution<std::uint16_t>(1, 65535)(source);
}

}  // namespace

std::optional<LocalHostPresenceCheck::Query> LocalHostPresenceCheck::makeQuery(const std::string& host) {
    const auto name = encodeName(host);
    if (!name) return std::nullopt;
    Query query;
    query.transactionID = randomTransactionID();
    auto& packet = query.packet;
    packet.reserve(headerSize + name->size() + 4);
    appendUInt16(packet, query.transactionID);
    appendUInt16(packet, 0);  // flags: standard query
    appendUInt16(packet, 1);  // questions
    appendUInt16(packet, 0);  // answers
    appendUInt16(packet, 0);  // authority records
    appendUInt16(packet, 0);  // additional records
    packet.insert(packet.end(), name->begin(), name->end());
    appendUInt16(packet, typeANY);
    appendUInt16(packet, classINUnicastResponse);
    return query;
}

bool LocalHostPresenceCheck::isHostCurrentlyPresent(const std::string& host, double timeoutSeconds) {
    const auto query = makeQuery(host);
    if (!query) return true;

    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(mdnsPort);
    ::inet_pton(AF_INET, mdnsGroup, &group.sin_addr);

    std::vector<Socket> sockets;
    for (const std::uint32_t address : localIPv4Interfaces()) {
        Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (socket.fd() < 0) continue;
        in_addr interface {};
        interface.s_addr = address;
        if (::setsockopt(socket.fd(), IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0) continue;
        const unsigned char ttl = 1;
        (void)::setsockopt(socket.fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        const ssize_t sent = ::sendto(socket.fd(), query->packet.data(), query->packet.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&group), sizeof group);
        if (sent < 0 || static_cast<size_t>(sent) < query->packet.size()) continue;
        sockets.push_back(std::move(socket));
    }
    if (sockets.empty()) return true;

    std::vector<int> descriptors;
    for (const auto& socket : sockets) descriptors.push_back(socket.fd());
    return awaitAnswer(descriptors, query->transactionID, timeoutSeconds);
}

std::vector<std::uint32_t> LocalHostPresenceCheck::localIPv4Interfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<std::uint32_t> addresses;
    constexpr unsigned required = IFF_UP | IFF_RUNNING | IFF_MULTICAST;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & required) != required || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    }
    ::freeifaddrs(list);
    return addresses;
}

bool LocalHostPresenceCheck::awaitAnswer(const std::vector<int>& sockets, std::uint16_t transactionID,
                                         double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    // A day bounds the wait so that an absurd timeout cannot overflow the deadline.
    const double boundedTimeout = std::isnan(timeoutSeconds) ? 0.0 : std::min(timeoutSeconds, 86400.0);
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(boundedTimeout));

    std::vector<pollfd> watched;
    for (const int fd : sockets) watched.push_back(pollfd{fd, POLLIN, 0});
    std::uint8_t buffer[1500];

    for (;;) {
        // Under a millisecond left still means one look (a zero wait) at what has arrived.
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        const auto waitMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(waitMilliseconds));
        if (ready < 0 && errno == EINTR) continue;  // a signal is no answer: wait out the time left
        if (ready <= 0) return false;
        for (auto& entry : watched) {
            if (entry.revents == 0) continue;
            entry.revents = 0;
            const ssize_t received = ::recv(entry.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received < static_cast<ssize_t>(headerSize)) continue;
            const bool isResponse = (buffer[2] & 0x80) != 0;
            if (readUInt16(buffer) == transactionID && isResponse && readUInt16(buffer + 6) != 0) return true;
        }
    }
}

}  // namespace orvanta
