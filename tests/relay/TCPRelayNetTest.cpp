#include "relay/TCPRelay.h"

#include "netsupport/PrivateNetwork.h"
#include "platform/IoThreads.h"
#include "relay/RelayBindError.h"
#include "relay/support/BusyPortCheck.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <asio/post.hpp>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// Each test case runs in a network namespace of its own, so fixed ports below Linux's
// ephemeral range are free and a refused port stays refused.
constexpr const char* loopback = "127.0.0.1";
constexpr std::uint16_t relayPort = 20001;
constexpr std::uint16_t remotePort = 20002;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

sockaddr_in address(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, loopback, &a.sin_addr);
    return a;
}

void setTimeouts(int fd) {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A listening socket; without address reuse it holds the port against a second bind.
Fd listenOn(std::uint16_t port, bool reuse = true) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    int one = 1;
    if (reuse) ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const auto a = address(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), 16) != 0)
        throw std::system_error(errno, std::system_category(), "listen");
    return fd;
}

Fd acceptOne(const Fd& listener) {
    pollfd p{listener.get(), POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) throw std::runtime_error("nothing to accept");
    Fd fd(::accept(listener.get(), nullptr, nullptr));
    setTimeouts(fd.get());
    return fd;
}

Fd connectTo(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    setTimeouts(fd.get());
    const auto a = address(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        throw std::system_error(errno, std::system_category(), "connect");
    return fd;
}

bool sendAll(const Fd& fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const auto n = ::send(fd.get(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until `size` bytes arrived or the stream ended; `ended` tells which.
std::string receive(const Fd& fd, std::size_t size, bool* ended = nullptr) {
    std::string data;
    char buffer[65536];
    while (data.size() < size) {
        const auto n = ::recv(fd.get(), buffer, std::min(sizeof buffer, size - data.size()), 0);
        if (n <= 0) {
            if (ended) *ended = n == 0 || errno == ECONNRESET;
            return data;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (ended) *ended = false;
    return data;
}

// True when the peer has closed: the next read gives end of stream or a reset.
bool readsClosed(const Fd& fd) {
    char byte;
    const auto n = ::recv(fd.get(), &byte, 1, 0);
    return n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE));
}

std::string pattern(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

class TCPRelayNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        relay = std::make_shared<TCPRelay>(loopback, relayPort, loopback, remotePort);
    }
    void TearDown() override {
        if (relay) relay->stop();
    }

    std::shared_ptr<TCPRelay> relay;
};

TEST_F(TCPRelayNetTest, CarriesMoreThanAMegabyteEachWayIntact) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    const auto client = connectTo(relayPort);
    const auto phone = acceptOne(server);
    EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 2; }));

    const auto up = pattern(3 << 20, 1);
    const auto down = pattern(3 << 20, 2);
    auto clientSends = std::async(std::launch::async, [&] { return sendAll(client, up); });
    auto phoneSends = std::async(std::launch::async, [&] { return sendAll(phone, down); });
    auto phoneReceives = std::async(std::launch::async, [&] { return receive(phone, up.size()); });
    const auto clientReceived = receive(client, down.size());

    EXPECT_TRUE(clientSends.get());
    EXPECT_TRUE(phoneSends.get());
    EXPECT_TRUE(phoneReceives.get() == up);
    EXPECT_TRUE(clientReceived == down);
}

TEST_F(TCPRelayNetTest, ResolvesARemoteHostName) {
    const auto server = listenOn(remotePort);
    auto named = std::make_shared<TCPRelay>(loopback, relayPort + 10, "localhost", remotePort);
    named->startBlocking(2.0);
    const auto client = connectTo(relayPort + 10);
    const auto phone = acceptOne(server);
    ASSERT_TRUE(sendAll(client, "hello"));
    EXPECT_EQ(receive(phone, 5), "hello");
    named->stop();
}

// What one side wrote just before it closed reaches the other side before that side is
// closed too; then the relay lets go of both connections.
TEST_F(TCPRelayNetTest, DeliversWhatWasSentBeforeEitherSideCloses) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    for (const bool phoneCloses : {true, false}) {
        SCOPED_TRACE(phoneCloses ? "phone closes" : "Mac side closes");
        auto client = connectTo(relayPort);
        auto phone = acceptOne(server);
        Fd& closer = phoneCloses ? phone : client;
        Fd& other = phoneCloses ? client : phone;

        const auto last = pattern(1 << 20, 3);
        ASSERT_TRUE(sendAll(closer, last));
        closer.reset();
        bool ended = false;
        EXPECT_TRUE(receive(other, last.size(), &ended) == last);
        EXPECT_TRUE(readsClosed(other));
        EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));
    }
}

// The phone ends its stream while bytes the Mac side sent earlier are still unread at the
// relay and the Mac side reads slowly: closing a socket with unread bytes must not reset the
// connection and throw away the phone's last bytes that are still on their way.
TEST_F(TCPRelayNetTest, PhoneEndingWhileTheMacSidesBytesAreUnreadDeliversItsLastBytes) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    Fd client(::socket(AF_INET, SOCK_STREAM, 0));
    setTimeouts(client.get());
    const int small = 4096;  // keeps most of what the relay writes in the relay's own send buffer
    ::setsockopt(client.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const auto a = address(relayPort);
    ASSERT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    const auto phone = acceptOne(server);

    // The Mac side sends until everything on the way to the phone is full, then stops.
    const auto chunk = pattern(1 << 20, 6);
    for (;;) {
        pollfd p{client.get(), POLLOUT, 0};
        if (::poll(&p, 1, 1000) != 1) break;  // stalled
        if (::send(client.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
    }

    // More than the Mac side's receive buffer takes; the rest waits in the relay's send buffer.
    const auto last = pattern(12 << 10, 7);
    ASSERT_TRUE(sendAll(phone, last));
    ::shutdown(phone.get(), SHUT_WR);
    auto phoneDrains = std::async(std::launch::async, [&] { receive(phone, std::size_t{1} << 30); });

    // The Mac side reads only once the relay has closed both sides.
    ASSERT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));
    bool ended = false;
    EXPECT_TRUE(receive(client, last.size() + 1, &ended) == last);
    EXPECT_TRUE(ended);
    phoneDrains.get();
}

TEST_F(TCPRelayNetTest, PhoneClosingWhileTheMacSideSendsClosesBoth) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    const auto client = connectTo(relayPort);
    auto phone = acceptOne(server);

    std::atomic<bool> sending = true;
    auto sender = std::async(std::launch::async, [&] {
        const auto chunk = pattern(16384, 4);
        while (sendAll(client, chunk)) {}
        sending = false;
    });
    EXPECT_EQ(receive(phone, 100000).size(), 100000u);
    phone.reset();

    EXPECT_TRUE(eventually([&] { return !sending; }));
    EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));
    sender.get();
}

TEST_F(TCPRelayNetTest, RefusedOutboundConnectionClosesTheInboundOne) {
    relay->startBlocking(2.0);  // nothing listens on the remote port
    const auto client = connectTo(relayPort);
    EXPECT_TRUE(readsClosed(client));
    EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));
}

TEST_F(TCPRelayNetTest, BusyPortFails) {
    // A port of its own: in a binary run whole, earlier connections to relayPort may still
    // be in TIME_WAIT, which a bind without address reuse does not pass.
    constexpr std::uint16_t busyPort = relayPort + 30;
    const auto holder = listenOn(busyPort, false);

    test::expectBusyPortFails<TCPRelay>(
        [&] { return std::make_shared<TCPRelay>(loopback, busyPort, loopback, remotePort); });
}

TEST_F(TCPRelayNetTest, LocalAddressTextThatIsNoAddressThrows) {
    auto bad = std::make_shared<TCPRelay>("not an address", relayPort, loopback, remotePort);
    EXPECT_THROW(bad->start(), std::system_error);
    EXPECT_THROW(bad->startBlocking(2.0), std::system_error);
    EXPECT_FALSE(bad->isListening());
}

// With every I/O thread held, the relay's queue cannot bring the listener up in time.
TEST_F(TCPRelayNetTest, TimesOutWhenTheQueueCannotOpenTheListener) {
    constexpr std::uint16_t port = relayPort + 31;  // no earlier connection's TIME_WAIT on it
    relay = std::make_shared<TCPRelay>(loopback, port, loopback, remotePort);
    // Shared with the held threads, which may still be leaving after the test returns.
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned held = 0;
        bool release = false;
    };
    const auto hold = std::make_shared<Hold>();
    const unsigned threads = IoThreads::threadCount();
    for (unsigned i = 0; i < threads; ++i) {
        asio::post(IoThreads::context(i), [hold] {
            std::unique_lock lock(hold->mutex);
            ++hold->held;
            hold->changed.notify_all();
            hold->changed.wait(lock, [&] { return hold->release; });
        });
    }
    {
        std::unique_lock lock(hold->mutex);
        ASSERT_TRUE(hold->changed.wait_for(lock, 10s, [&] { return hold->held == threads; }));
    }

    try {
        relay->startBlocking(0.2);
        FAIL() << "started while its queue was held";
    } catch (const RelayBindError& error) {
        EXPECT_EQ(error, RelayBindError(RelayBindError::Code::timedOut));
        EXPECT_STREQ(error.what(), "timedOut");
    }
    {
        std::lock_guard lock(hold->mutex);
        hold->release = true;
    }
    hold->changed.notify_all();

    // The late open never happens: nothing holds the port.
    relay->queue().sync([] {});
    EXPECT_FALSE(relay->isListening());
    EXPECT_NO_THROW(listenOn(port, false));
}

TEST_F(TCPRelayNetTest, StopClosesEverythingAndThePortCanBeBoundAgainAtOnce) {
    auto never = std::make_shared<TCPRelay>(loopback, relayPort + 1, loopback, remotePort);
    never->stop();
    never->stop();

    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    const auto client = connectTo(relayPort);
    const auto phone = acceptOne(server);
    ASSERT_TRUE(sendAll(client, "x"));
    ASSERT_EQ(receive(phone, 1), "x");

    relay->stop();
    EXPECT_EQ(relay->connectionCount(), 0u);
    EXPECT_FALSE(relay->isListening());
    EXPECT_TRUE(readsClosed(client));
    EXPECT_TRUE(readsClosed(phone));
    relay->stop();

    auto again = std::make_shared<TCPRelay>(loopback, relayPort, loopback, remotePort);
    again->startBlocking(2.0);
    const auto client2 = connectTo(relayPort);
    const auto phone2 = acceptOne(server);
    ASSERT_TRUE(sendAll(phone2, "back"));
    EXPECT_EQ(receive(client2, 4), "back");
    again->stop();
}

// A receiver that does not read makes the sender stall instead of the relay queueing
// without end; everything still arrives once it reads.
TEST_F(TCPRelayNetTest, SlowReceiverBoundsWhatTheRelayHolds) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    const auto client = connectTo(relayPort);
    const auto phone = acceptOne(server);

    const auto data = pattern(128 << 20, 5);
    std::size_t sent = 0;
    while (sent < data.size()) {
        pollfd p{client.get(), POLLOUT, 0};
        if (::poll(&p, 1, 1000) != 1) break;  // stalled
        const auto n = ::send(client.get(), data.data() + sent, std::min<std::size_t>(data.size() - sent, 1 << 20),
                              MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (errno != EAGAIN)
            break;
    }
    // Socket buffers on both legs plus the relay's own bound, far below what was offered.
    EXPECT_LT(sent, std::size_t{48} << 20);

    auto rest = std::async(std::launch::async, [&] { return sendAll(client, data.substr(sent, 8 << 20)); });
    const auto received = receive(phone, sent + (8 << 20));
    EXPECT_TRUE(rest.get());
    EXPECT_TRUE(received == data.substr(0, sent + (8 << 20)));
}

// A client that is reset while its direction waits for a target that never reads is
// noticed: the pair ends instead of holding both sockets until the target goes.
TEST_F(TCPRelayNetTest, AClientResetWhileItsDirectionIsPausedEndsThePair) {
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    Fd client = connectTo(relayPort);
    const auto phone = acceptOne(server);  // never reads

    const auto chunk = pattern(1 << 20, 8);
    for (;;) {
        pollfd p{client.get(), POLLOUT, 0};
        if (::poll(&p, 1, 500) != 1) break;  // stalled: everything on the way is full
        if (::send(client.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
    }
    ASSERT_EQ(relay->connectionCount(), 2u);

    const linger reset{1, 0};  // close with a reset, as a crash or a dropped network does
    ::setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    client.reset();
    EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));
}

// An idle pair holds no buffer of its own: thousands of them cost little memory.
TEST_F(TCPRelayNetTest, IdlePairsHoldNoBuffers) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no glibc statistics";
#else
    test::raiseOpenFilesLimit();
    const auto server = listenOn(remotePort);
    relay->startBlocking(2.0);
    constexpr std::size_t count = 200;
    std::vector<Fd> clients, phones;
    clients.reserve(count);
    phones.reserve(count);
    const auto before = ::mallinfo2();
    for (std::size_t i = 0; i < count; ++i) {
        clients.push_back(connectTo(relayPort));
        phones.push_back(acceptOne(server));
        // A byte each way, so that both directions have moved bytes and gone idle again.
        ASSERT_TRUE(sendAll(clients.back(), "u"));
        ASSERT_EQ(receive(phones.back(), 1), "u");
        ASSERT_TRUE(sendAll(phones.back(), "d"));
        ASSERT_EQ(receive(clients.back(), 1), "d");
    }
    ASSERT_EQ(relay->connectionCount(), 2 * count);
    const auto after = ::mallinfo2();
    const auto held = (after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd);
    EXPECT_LT(held / count, std::size_t{16} << 10) << held / count << " bytes per idle pair";
#endif
}

// The relay's own listening socket, found among our descriptors by its address.
int listeningDescriptor(std::uint16_t port) {
    for (int fd = 3; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        sockaddr_in a{};
        socklen_t addressLength = sizeof a;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &addressLength) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == port)
            return fd;
    }
    return -1;
}

// Connections waiting in a listening socket's accept queue.
unsigned acceptQueueLength(int listener) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
    return info.tcpi_unacked;  // a listener reports its accept queue here
}

// Whether a child process's descriptor is still open: a finished Subprocess (the namespace
// set-up runs one) closes its pidfd from its monitor thread a moment after it is waited for.
bool holdsAProcessDescriptor() {
    for (int fd = 0; fd < 1024; ++fd) {
        char link[64] = {};
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(path.c_str(), link, sizeof link - 1) > 0 && std::string(link) == "anon_inode:[pidfd]")
            return true;
    }
    return false;
}

// Out of descriptors is a passing state: the listener pauses, keeps the waiting connections
// and bridges them once descriptors are free again, and takes new ones after. Nothing has
// gone through the relay before, so its accepts and pauses reach I/O lanes that never held a
// socket. The limit is lowered in a child process, so nothing else of this one runs short.
TEST_F(TCPRelayNetTest, RunningOutOfDescriptorsPausesAcceptingAndGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // UBSan's vptr check needs descriptors of its own and, with none left, reports objects
    // it cannot inspect as of the wrong type: in the child, its reports do not end the run.
    const char* saved = std::getenv("UBSAN_OPTIONS");
    const std::string savedOptions = saved ? saved : "";
    test::ScopedEnvironment environment;  // the death test's child starts within it
    environment.set("UBSAN_OPTIONS", savedOptions + (saved ? ":" : "") + "halt_on_error=0");
    EXPECT_EXIT(
        {
            constexpr int queuedClients = 4;
            const auto server = listenOn(remotePort);
            std::atomic<bool> failed = false;
            relay->onError = [&](const std::error_code&) { failed = true; };
            relay->start();
            if (!eventually([&] { return relay->isListening(); })) std::_Exit(2);
            const int listener = listeningDescriptor(relayPort);
            if (listener < 0) std::_Exit(3);

            std::vector<Fd> clients;
            for (int i = 0; i < queuedClients; ++i) {
                clients.emplace_back(::socket(AF_INET, SOCK_STREAM, 0));
                setTimeouts(clients.back().get());
            }
            // Nothing may free a descriptor while the limit is low, or an accept would take it.
            if (!eventually([] { return !holdsAProcessDescriptor(); })) std::_Exit(9);
            const int next = ::dup(0);
            ::close(next);
            rlimit saved{};
            ::getrlimit(RLIMIT_NOFILE, &saved);
            rlimit tight = saved;
            tight.rlim_cur = static_cast<rlim_t>(next);
            ::setrlimit(RLIMIT_NOFILE, &tight);
            const auto a = address(relayPort);
            bool connected = true;
            for (const auto& client : clients)
                connected &= ::connect(client.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
            // The connections wait in the backlog while the relay tries, pauses and tries again
            // (each try on the next I/O lane).
            const bool queued =
                eventually([&] { return acceptQueueLength(listener) == static_cast<unsigned>(queuedClients); });
            std::this_thread::sleep_for(500ms);
            ::setrlimit(RLIMIT_NOFILE, &saved);
            if (!connected || !queued) std::_Exit(4);

            for (int i = 0; i < queuedClients; ++i) {
                const auto phone = acceptOne(server);
                const std::string word = "queued" + std::to_string(i);
                if (!sendAll(phone, word)) std::_Exit(5);
            }
            // Each client gets the word its own connection carried.
            std::set<std::string> words;
            for (const auto& client : clients) words.insert(receive(client, 7));
            if (words.size() != static_cast<std::size_t>(queuedClients)) std::_Exit(6);

            const auto late = connectTo(relayPort);
            const auto phone = acceptOne(server);
            if (!sendAll(late, "after") || receive(phone, 5) != "after") std::_Exit(7);
            if (failed || !relay->isListening()) std::_Exit(8);
            relay->stop();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A failure of the listening socket itself is the listener's failure: it goes to onError.
TEST_F(TCPRelayNetTest, ListenerFailureAfterStartGoesToOnError) {
    std::promise<std::error_code> reported;
    relay->onError = [&](const std::error_code& error) { reported.set_value(error); };
    relay->start();
    ASSERT_TRUE(eventually([&] { return relay->isListening(); }));
    const int listener = listeningDescriptor(relayPort);
    ASSERT_GE(listener, 0);
    ::shutdown(listener, SHUT_RDWR);  // accept() now fails with EINVAL

    auto outcome = reported.get_future();
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(outcome.get(), std::errc::invalid_argument);
    EXPECT_FALSE(relay->isListening());
}

}  // namespace
}  // namespace orvanta
