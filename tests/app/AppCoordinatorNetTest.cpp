#include "app/AppCoordinator.h"

#include "netsupport/FakePhone.h"
#include "netsupport/LoopbackClient.h"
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
        d.wifiAddress = {};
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
    EXPECT_EQ(test::tcpRoundTrip(kMac, 20000, "control"), "control");
    EXPECT_EQ(test::udpRoundTrip(kMac, 20000, "control datagram"), "control datagram");
    EXPECT_EQ(test::tcpRoundTrip(kMac, 20102, "tunnel"), "tunnel");
    EXPECT_EQ(test::udpRoundTrip(kMac, 20101, "tunnel datagram"), "tunnel datagram");

    // The address goes: nothing is restarted while there is none.
    ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "del", std::string(kMac) + "/24", "dev", "en0"}), 0);
    ASSERT_TRUE(
        runUntil([&] { return hasDiagnostic("en0 has no IPv4 address \u2014 bridges restart when it returns"); }));
    EXPECT_EQ(status(p), BridgeStatus::on());

    // It comes back: the bridge starts afresh and carries traffic again.
    ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kMac) + "/24", "dev", "en0"}), 0);
    ASSERT_TRUE(runUntil(
        [&] { return countDiagnostic("Test iPhone: bridge active") == 2 && statusesFromFirstOn(p).size() >= 3; }, 20s));
    EXPECT_EQ(statusesFromFirstOn(p),
              (std::vector<BridgeStatus>{BridgeStatus::on(), BridgeStatus::pairing(), BridgeStatus::on()}));
    EXPECT_TRUE(hasDiagnostic("en0 IP changed: 192.0.2.10 \u2014 restarting bridges"));
    EXPECT_EQ(test::tcpRoundTrip(kMac, 20000, "again"), "again");
    EXPECT_EQ(test::udpRoundTrip(kMac, 20103, "again datagram"), "again datagram");

    coordinator->stopBridge(p);
    EXPECT_EQ(status(p), BridgeStatus::off());
    EXPECT_EQ(userLines().back(), "Bridge is closed \"Test iPhone\"");
    for (const std::uint16_t port : {20000, 20100, 20101, 20102, 20103}) EXPECT_TRUE(test::canBind(kMac, port)) << port;
}

}  // namespace
}  // namespace orvanta
