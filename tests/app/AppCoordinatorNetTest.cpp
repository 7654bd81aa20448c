#include "app/AppCoordinator.h"

#include "netsupport/FakePhone.h"
#include "netsupport/PrivateNetwork.h"
#include "support/CoordinatorHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMac = "192.0.2.10";
constexpr const char* kPhone = "198.51.100.7";

sockaddr_in endpoint(const std::string& ip, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

int socketWithTimeout(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

std::string tcpRoundTrip(std::uint16_t port, const std::string& payload) {
    const int fd = socketWithTimeout(SOCK_STREAM);
    const sockaddr_in address = endpoint(kMac, port);
    std::string reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(payload.size())) {
        char buffer[1024];
        while (reply.size() < payload.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

// A few tries: the first datagram may race the relay's set-up of its flow.
std::string udpRoundTrip(std::uint16_t port, const std::string& payload) {
    const int fd = socketWithTimeout(SOCK_DGRAM);
    const sockaddr_in address = endpoint(kMac, port);
    std::string reply;
    for (int attempt = 0; attempt < 5 && reply.empty(); ++attempt) {
        ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) reply.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

bool canBind(std::uint16_t port) {
    bool free = true;
    for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        const sockaddr_in address = endpoint(kMac, port);
        free = free && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
    }
    return free;
}

// The coordinator with the real Wi-Fi monitor on a veth en0, the real probes and relays,
// stand-in tools, and the fake phone at its mesh-VPN address on lo.
class AppCoordinatorNetTest : public test::CoordinatorTest {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        test::CoordinatorTest::SetUp();
        test::addEn0(std::string(kMac) + "/24");
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kPhone) + "/32", "dev", "lo"}), 0);
        test::raiseOpenFilesLimit();
    }

    AppCoordinator::Dependencies realNetwork() {
        AppCoordinator::Dependencies d = dependencies();
        d.en0Address = {};
        d.probes = {};
        d.startInterfaceMonitor = {};
        return d;
    }

    // The statuses the views were shown since the bridge was first on, in order.
    std::vector<BridgeStatus> statusesFromFirstOn(const DeviceProfile& p) {
        const auto& history = statusHistory[p.id()];
        const auto on = std::find(history.begin(), history.end(), BridgeStatus::on());
        return {on, history.end()};
    }
};

TEST_F(AppCoordinatorNetTest, ABridgeCarriesTrafficKeepsGoingThroughAnAddressLossAndFreesItsPorts) {
    test::FakePhone phone(kPhone, {20000, 20100, 20101, 20102, 20103});
    make(realNetwork());
    DeviceProfile p = profile();
    coordinator->saveProfile(p, true);

    coordinator->startBridge(p, true);
    ASSERT_TRUE(settleStatus(p, BridgeStatus::on(), 20s)) << status(p);
    EXPECT_EQ(tcpRoundTrip(20000, "control"), "control");
    EXPECT_EQ(udpRoundTrip(20000, "control datagram"), "control datagram");
    EXPECT_EQ(tcpRoundTrip(20102, "tunnel"), "tunnel");
    EXPECT_EQ(udpRoundTrip(20101, "tunnel datagram"), "tunnel datagram");

    // The address goes: nothing is restarted while there is none.
    ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "del", std::string(kMac) + "/24", "dev", "en0"}), 0);
    ASSERT_TRUE(runUntil([&] { return hasDiagnostic("en0 IP changed: none \u2014 restarting bridges"); }));
    EXPECT_EQ(status(p), BridgeStatus::on());

    // It comes back: the bridge starts afresh and carries traffic again.
    ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kMac) + "/24", "dev", "en0"}), 0);
    ASSERT_TRUE(runUntil(
        [&] { return countDiagnostic("Test iPhone: bridge active") == 2 && statusesFromFirstOn(p).size() >= 3; }, 20s));
    EXPECT_EQ(statusesFromFirstOn(p),
              (std::vector<BridgeStatus>{BridgeStatus::on(), BridgeStatus::pairing(), BridgeStatus::on()}));
    EXPECT_TRUE(hasDiagnostic("en0 IP changed: 192.0.2.10 \u2014 restarting bridges"));
    EXPECT_EQ(tcpRoundTrip(20000, "again"), "again");
    EXPECT_EQ(udpRoundTrip(20103, "again datagram"), "again datagram");

    coordinator->stopBridge(p);
    EXPECT_EQ(status(p), BridgeStatus::off());
    EXPECT_EQ(userLines().back(), "Bridge is closed \"Test iPhone\"");
    for (const std::uint16_t port : {20000, 20100, 20101, 20102, 20103}) EXPECT_TRUE(canBind(port)) << port;
}

}  // namespace
}  // namespace orvanta
