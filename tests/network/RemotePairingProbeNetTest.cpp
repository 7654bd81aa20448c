#include "network/RemotePairingProbe.h"

#include "netsupport/PrivateNetwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// What a fake phone port does with a connection.
enum class Behaviour { closeAtOnce, staySilent, speak };

// TCP listeners on 127.0.0.1 served by one thread; counts connections open at once.
class FakePorts {
public:
    ~FakePorts() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : listeners_) ::close(fd);
        for (auto& held : held_) ::close(held);
    }

    // Binds a port without listening: connections to it are refused, and it is never
    // chosen as somebody's source port.
    static int bindOnly(std::uint16_t port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "bind " << port;
        return fd;
    }

    void listen(std::uint16_t port, Behaviour behaviour, int backlog = 64) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = loopback(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0)
            ADD_FAILURE() << "listen " << port;
        listeners_.push_back(fd);
        behaviours_.push_back(behaviour);
    }

    void serve() {
        thread_ = std::thread([this] { run(); });
    }

    int maxOpenAtOnce() const { return maxOpen_; }

    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    void run() {
        while (!stopping_) {
            std::vector<pollfd> fds;
            for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
            for (int fd : held_) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            // A probe that gave up closes its side: forget it. Closes first, so that a
            // probe ending and the next one starting are never counted together.
            for (std::size_t i = listeners_.size(); i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                if (::recv(fds[i].fd, buffer, sizeof buffer, 0) == 0) {
                    ::close(fds[i].fd);
                    held_.erase(std::find(held_.begin(), held_.end(), fds[i].fd));
                }
            }
            for (std::size_t i = 0; i < listeners_.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                for (int client; (client = ::accept4(listeners_[i], nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                    if (behaviours_[i] == Behaviour::closeAtOnce) {
                        ::close(client);
                        continue;
                    }
                    if (behaviours_[i] == Behaviour::speak) ::send(client, "\x01", 1, MSG_NOSIGNAL);
                    held_.push_back(client);
                }
            }
            maxOpen_ = std::max(maxOpen_.load(), static_cast<int>(held_.size()));
        }
    }

    std::vector<int> listeners_;
    std::vector<Behaviour> behaviours_;
    std::vector<int> held_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> maxOpen_{0};
    std::thread thread_;
};

class RemotePairingProbeNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        // Keep our own source ports away from the ports under test, so that a connect can
        // never meet itself and look like a listener.
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "20000 29999";
    }
};

}  // namespace

TEST_F(RemotePairingProbeNetTest, TellsRefusedSilentAndSpeakingPortsApart) {
    FakePorts ports;
    const int closed = FakePorts::bindOnly(40001);
    ports.listen(40002, Behaviour::closeAtOnce);
    ports.listen(40003, Behaviour::staySilent);
    ports.listen(40004, Behaviour::speak);
    ports.serve();

    struct Case {
        std::string host;
        std::uint16_t port;
        RemotePairingProbeResult expected;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", 40001, RemotePairingProbeResult::refused},
        {"127.0.0.1", 40002, RemotePairingProbeResult::openButSilent},  // closed without a byte
        {"127.0.0.1", 40003, RemotePairingProbeResult::openButSilent},  // never answers
        {"127.0.0.1", 40004, RemotePairingProbeResult::speaksRemotePairing},
        {"no-such-host.invalid", 40004, RemotePairingProbeResult::noResponse},
        {"192.0.2.99", 40004, RemotePairingProbeResult::noResponse},  // no route in this namespace
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemotePairingProbe::probe(c.host, c.port, 19, 1.0, 0.3), c.expected) << c.host << ":" << c.port;
    }
    ::close(closed);
}

// With our source ports narrowed to the one port under test, a connect to it, closed, is
// given that port as its source and connects to itself: a port nothing listens on.
TEST_F(RemotePairingProbeNetTest, ASocketConnectedToItselfIsRefused) {
    std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "40030 40030";
    const auto result = RemotePairingProbe::probe("127.0.0.1", 40030, 19, 1.0, 0.3);
    std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "20000 29999";
    EXPECT_EQ(result, RemotePairingProbeResult::refused);
}

// A name with an IPv6 and an IPv4 address, in that order (::1 sorts before 127.0.0.1): a
// hosts file of our own, bound over /etc/hosts in a mount namespace of this process.
bool resolveDualStackName(const test::TemporaryDirectory& folder, std::string& error) {
    const auto hosts = folder / "hosts";
    std::ofstream(hosts) << "127.0.0.1 localhost\n::1 dual.orvanta.test\n127.0.0.1 dual.orvanta.test\n";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// A TCP listener on [::1] that nobody serves; with `fillUp` its accept queue is full, so
// the kernel drops further SYNs.
int listenOnIPv6Loopback(std::uint16_t port, bool fillUp, std::vector<int>& fillers) {
    int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 0) != 0)
        ADD_FAILURE() << "listen [::1]:" << port;
    if (!fillUp) return fd;
    for (int i = 0; i < 4; ++i) {
        int filler = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    return fd;
}

TEST_F(RemotePairingProbeNetTest, ARefusingFirstAddressEndsTheProbeAndASilentOneLeadsToTheNext) {
    test::TemporaryDirectory folder;
    std::string error;
    if (!resolveDualStackName(folder, error)) GTEST_SKIP() << "no private /etc/hosts: " << error;

    FakePorts ports;
    ports.listen(40020, Behaviour::speak);  // 127.0.0.1 only: [::1]:40020 refuses
    ports.listen(40021, Behaviour::speak);
    ports.serve();
    std::vector<int> fillers;
    const int unserved = listenOnIPv6Loopback(40021, true, fillers);
    std::this_thread::sleep_for(50ms);  // let the fillers' handshakes settle into the full queue

    EXPECT_EQ(RemotePairingProbe::probe("dual.orvanta.test", 40020, 19, 1.0, 1.0), RemotePairingProbeResult::refused);
    EXPECT_EQ(ports.maxOpenAtOnce(), 0) << "the IPv4 address was tried after a refusal";

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RemotePairingProbe::probe("dual.orvanta.test", 40021, 19, 0.5, 1.0),
              RemotePairingProbeResult::speaksRemotePairing);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 450ms) << "the IPv6 address was not waited for";

    for (int fd : fillers) ::close(fd);
    ::close(unserved);
}

TEST_F(RemotePairingProbeNetTest, AListenerWhoseBacklogIsFullGivesNoResponseAfterTheConnectTimeout) {
    // Nobody accepts: once the accept queue is full the kernel drops further SYNs.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = FakePorts::loopback(40010);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(50ms);  // let the handshakes settle into the full queue
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RemotePairingProbe::probe("127.0.0.1", 40010, 19, 0.5, 0.5), RemotePairingProbeResult::noResponse);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 450ms);
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST_F(RemotePairingProbeNetTest, ScanReportsTheSpeakingPortAndTheSilentOnesAscending) {
    FakePorts ports;
    ports.listen(50007, Behaviour::staySilent);
    ports.listen(50002, Behaviour::closeAtOnce);
    ports.listen(50011, Behaviour::speak);
    ports.serve();
    const auto report = RemotePairingProbe::scanForControlChannel("127.0.0.1", std::nullopt, {50000, 50031}, 19, 0.3,
                                                                  96, nullptr, [] { return true; });
    EXPECT_EQ(report.remotePairingPort, std::optional<std::uint16_t>(50011));
    EXPECT_EQ(report.openButSilent, (std::vector<std::uint16_t>{50002, 50007}));

    const auto nothing = RemotePairingProbe::scanForControlChannel("127.0.0.1", std::nullopt, {50100, 50163}, 19, 0.3,
                                                                   8, nullptr, [] { return true; });
    EXPECT_EQ(nothing, RemotePairingScanReport{});
}

TEST_F(RemotePairingProbeNetTest, ScanNeverHasMoreThanConcurrencyProbesInFlight) {
    // Silent ports hold every probe for its whole reply time-out, so the listeners see
    // exactly how many probes are open at once.
    FakePorts ports;
    std::vector<std::uint16_t> all;
    for (std::uint16_t port = 41000; port < 41064; ++port) {
        ports.listen(port, Behaviour::staySilent);
        all.push_back(port);
    }
    ports.serve();
    std::atomic<int> progressed{0};
    const auto report = RemotePairingProbe::scanForControlChannel(
        "127.0.0.1", std::nullopt, {41000, 41063}, 19, 0.2, 6, [&](std::uint16_t) { ++progressed; },
        [] { return true; });
    EXPECT_EQ(report.openButSilent, all);
    EXPECT_EQ(progressed, 64);
    EXPECT_LE(ports.maxOpenAtOnce(), 6);
    EXPECT_GE(ports.maxOpenAtOnce(), 2);
}

TEST_F(RemotePairingProbeNetTest, ScanStopsDispatchingButWaitsForProbesInFlight) {
    FakePorts ports;
    for (std::uint16_t port = 42000; port < 42032; ++port) ports.listen(port, Behaviour::staySilent);
    ports.serve();

    // Stopped by the caller after 10 dispatches: those 10 still run to their end and count.
    int asked = 0;
    std::atomic<int> ended{0};
    auto report = RemotePairingProbe::scanForControlChannel(
        "127.0.0.1", std::nullopt, {42000, 42031}, 19, 0.2, 4, [&](std::uint16_t) { ++ended; },
        [&] { return ++asked <= 10; });
    EXPECT_EQ(ended, 10);
    EXPECT_EQ(report.openButSilent.size(), 10u);
    EXPECT_EQ(report.openButSilent.front(), 42000);

    // Stopped by a found port: no more dispatches once it is recorded. Its neighbours are
    // silent, so each of them holds a slot for the whole reply time-out while the
    // speaking port answers at once.
    FakePorts neighbours;
    for (std::uint16_t port = 43000; port < 43032; ++port)
        neighbours.listen(port, port == 43003 ? Behaviour::speak : Behaviour::staySilent);
    neighbours.serve();
    ended = 0;
    report = RemotePairingProbe::scanForControlChannel(
        "127.0.0.1", std::nullopt, {43000, 43031}, 19, 0.5, 2, [&](std::uint16_t) { ++ended; }, [] { return true; });
    EXPECT_EQ(report.remotePairingPort, std::optional<std::uint16_t>(43003));
    EXPECT_LT(ended, 32);
}

TEST_F(RemotePairingProbeNetTest, ScanOfARangeEndingAt65535Ends) {
    const auto report = RemotePairingProbe::scanForControlChannel("127.0.0.1", std::nullopt, {65530, 65535}, 19, 0.2,
                                                                  96, nullptr, [] { return true; });
    EXPECT_EQ(report, RemotePairingScanReport{});
}
