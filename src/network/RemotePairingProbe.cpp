#include "network/RemotePairingProbe.h"

#include "platform/GlobalQueue.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<std::uint8_t, 9> magic = {'R', 'P', 'P', 'a', 'i', 'r', 'i', 'n', 'g'};

std::chrono::milliseconds toMilliseconds(double seconds) {
    // Truncated toward zero; a negative time-out counts as none.
    const double ms = seconds * 1000.0;
    if (!(ms > 0)) return std::chrono::milliseconds(0);
    if (ms > 86'400'000.0) return std::chrono::milliseconds(86'400'000);
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

// True when the descriptor became ready for one of the events within the time-out. A
// signal that interrupts the wait does not end it: poll again with the time left.
bool waitFor(int fd, short events, double timeoutSeconds) {
    const auto deadline = Clock::now() + toMilliseconds(timeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0 && (entry.revents & events) != 0;
    }
}

bool sendAll(int fd, const std::vector<std::uint8_t>& payload, double timeoutSeconds) {
    std::size_t sent = 0;
    while (sent < payload.size()) {
        const ssize_t n = ::send(fd, payload.data() + sent, payload.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLOUT, timeoutSeconds)) return false;
        } else {
            return false;
        }
    }
    return true;
}

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) ::freeaddrinfo(head);
    }
};

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

enum class ConnectOutcome { connected, refused, next };

// A loopback connect to a closed port in the ephemeral range can be given that same port as
// its source and connect to itself (TCP's simultaneous open); it then reads back its own
// bytes. Nothing listens there: it is a refusal.
bool isConnectedToItself(int fd) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
    return localLength == peerLength && std::memcmp(&local, &peer, localLength) == 0;
}

ConnectOutcome connectedOutcome(int fd) {
    return isConnectedToItself(fd) ? ConnectOutcome::refused : ConnectOutcome::connected;
}

ConnectOutcome connectTo(const addrinfo& address, Socket& socket, double connectTimeout) {
    socket.fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket.fd < 0) return ConnectOutcome::next;
    const int flags = ::fcntl(socket.fd, F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd, F_SETFL, flags | O_NONBLOCK) < 0) return ConnectOutcome::next;
    // Writing to a closed connection must give an error, not a signal: every send passes
    // MSG_NOSIGNAL (Linux has no SO_NOSIGPIPE).

    if (::connect(socket.fd, address.ai_addr, address.ai_addrlen) == 0) return connectedOutcome(socket.fd);
    if (errno == ECONNREFUSED) return ConnectOutcome::refused;
    if (errno != EINPROGRESS) return ConnectOutcome::next;

    if (!waitFor(socket.fd, POLLOUT, connectTimeout)) return ConnectOutcome::next;
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) return ConnectOutcome::next;
    if (pending == 0) return connectedOutcome(socket.fd);
    if (pending == ECONNREFUSED) return ConnectOutcome::refused;
    return ConnectOutcome::next;
}

}  // namespace

std::string RemotePairingProbe::makeCorrelationIdentifier() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;  // the system's random source
    std::string identifier;
    while (identifier.size() < 6) {
        // Bytes of 248 and above are thrown away so that every character is equally likely.
        const auto byte = static_cast<std::uint8_t>(source() & 0xFF);
        if (byte < 248) identifier += alphabet[byte % 62];
    }
    return identifier;
}

std::vector<std::uint8_t> RemotePairingProbe::frameHeader(std::size_t bodyLength) {
    std::vector<std::uint8_t> header(magic.begin(), magic.end());
    header.push_back(static_cast<std::uint8_t>((bodyLength >> 8) & 0xFF));
    header.push_back(static_cast<std::uint8_t>(bodyLength & 0xFF));
    return header;
}

std::optional<std::vector<std::uint8_t>> RemotePairingProbe::helloMessage(std::int64_t wireProtocolVersion) {
    using nlohmann::json;
    std::string body;
    try {
        const json handshake = {
            {"hostOptions", {{"attemptPairVerify", false}}},
            {"wireProtocolVersion", wireProtocolVersion},
            {"correlationIdentifier", {{"value", makeCorrelationIdentifier()}}},
        };
        const json document = {
            {"originatedBy", "host"},
            {"sequenceNumber", 0},
            {"message", {{"plain", {{"_0", {{"request", {{"_0", {{"handshake", {{"_0", handshake}}}}}}}}}}}}},
        };
        body = document.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (body.size() >= 65536) return std::nullopt;
    auto frame = frameHeader(body.size());
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

RemotePairingProbeResult RemotePairingProbe::probe(const std::string& host, std::uint16_t port,
                                                   std::int64_t wireProtocolVersion, double connectTimeout,
                                                   double replyTimeout) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    AddressList addresses;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.head) != 0 || !addresses.head)
        return RemotePairingProbeResult::noResponse;

    Socket connected;
    for (const addrinfo* address = addresses.head; address && connected.fd < 0; address = address->ai_next) {
        Socket attempt;
        switch (connectTo(*address, attempt, connectTimeout)) {
            case ConnectOutcome::refused: return RemotePairingProbeResult::refused;
            case ConnectOutcome::connected: std::swap(connected.fd, attempt.fd); break;
            case ConnectOutcome::next: break;
        }
    }
    if (connected.fd < 0) return RemotePairingProbeResult::noResponse;

    const auto frame = helloMessage(wireProtocolVersion);
    if (!frame || frame->empty()) return RemotePairingProbeResult::openButSilent;
    if (!sendAll(connected.fd, *frame, connectTimeout)) return RemotePairingProbeResult::openButSilent;
    if (!waitFor(connected.fd, POLLIN, replyTimeout)) return RemotePairingProbeResult::openButSilent;
    char reply[64];
    const ssize_t received = ::recv(connected.fd, reply, sizeof reply, 0);
    return received > 0 ? RemotePairingProbeResult::speaksRemotePairing : RemotePairingProbeResult::openButSilent;
}

RemotePairingScanReport RemotePairingProbe::scanForControlChannel(const std::string& host,
                                                                  std::optional<std::uint16_t> /*preferred*/,
                                                                  PortRange range, std::int64_t wireProtocolVersion,
                                                                  double timeout, int concurrency,
                                                                  std::function<void(std::uint16_t)> onProgress,
                                                                  std::function<bool()> shouldContinue) {
    // Shared with the workers, which may still be finishing their last notify when the
    // caller returns.
    struct Scan {
        std::mutex mutex;
        std::condition_variable changed;
        RemotePairingScanReport report;
        int permits = 0;
        int inFlight = 0;
    };
    auto scan = std::make_shared<Scan>();
    scan->permits = std::max(1, concurrency);
    auto progress = std::make_shared<std::function<void(std::uint16_t)>>(std::move(onProgress));

    // 32 bits, so that a range ending at 65535 ends instead of wrapping.
    for (std::uint32_t port = range.lowerBound; port <= range.upperBound; ++port) {
        {
            std::lock_guard lock(scan->mutex);
            if (scan->report.remotePairingPort) break;
        }
        if (shouldContinue && !shouldContinue()) break;
        {
            std::unique_lock lock(scan->mutex);
            scan->changed.wait(lock, [&] { return scan->permits > 0; });
            --scan->permits;
            ++scan->inFlight;
        }
        const auto probed = static_cast<std::uint16_t>(port);
        GlobalQueue::userInitiated().async([scan, progress, host, probed, wireProtocolVersion, timeout] {
            const auto result = probe(host, probed, wireProtocolVersion, timeout, timeout);
            try {
                if (*progress) (*progress)(probed);
            } catch (...) {
                // A failing progress report must not keep the permit: the scan would never end.
            }
            std::lock_guard lock(scan->mutex);
            if (result == RemotePairingProbeResult::speaksRemotePairing) scan->report.remotePairingPort = probed;
            if (result == RemotePairingProbeResult::openButSilent) scan->report.openButSilent.push_back(probed);
            ++scan->permits;
            --scan->inFlight;
            scan->changed.notify_all();
        });
    }

    std::unique_lock lock(scan->mutex);
    scan->changed.wait(lock, [&] { return scan->inFlight == 0; });
    auto report = std::move(scan->report);
    std::sort(report.openButSilent.begin(), report.openButSilent.end());
    return report;
}

}  // namespace orvanta
