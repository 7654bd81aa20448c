// The assembled application on a Wi-Fi of real avahi-daemons, driven through its widgets,
// with nothing standing in for the responder: the sheet captures the phone through
// orvanta-dns-sd and the user saves it with its Tailscale peer; the phone leaves the Wi-Fi
// and is reached at its VPN address; the bridge goes active, and another machine on the
// Wi-Fi sees the phone's service at the computer's address and reaches the phone through it.
#include "ui/entry/OrvantaApp.h"

#include "entry/support/AssembledApp.h"
#include "netsupport/AvahiLan.h"
#include "netsupport/FakePhone.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/ToolPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvanta::ui {
namespace {

using test::AvahiLan;

constexpr const char* kPhoneVPN = "100.101.7.12";  // the Tailscale fixture's peer "iPhone"

class AvahiAppNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        lan = std::make_unique<AvahiLan>();
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kPhoneVPN) + "/32", "dev", "lo"}), 0);
        lan->phone().start();
        lan->startComputer();
        lan->observer().start();
        observed = lan->browse(lan->observer());

        // The app's own orvanta-dns-sd, as the app finds it beside itself; stand-ins only
        // for the tools Linux has nothing behind.
        assembled = std::make_unique<test::AssembledApp>(environment, folder.path(),
                                                         ToolPaths::dnsSdFor(ORVANTA_EXECUTABLE), 30000);
    }

    void TearDown() override {
        assembled.reset();
        observed.reset();
        lan.reset();
    }

    OrvantaApp& app() { return assembled->app(); }
    bool processUntil(const std::function<bool()>& condition) { return assembled->processUntil(condition); }

    test::ScopedEnvironment environment;
    test::TemporaryDirectory folder;
    std::unique_ptr<AvahiLan> lan;
    std::unique_ptr<test::WatchedProcess> observed;
    std::unique_ptr<test::AssembledApp> assembled;
};

TEST_F(AvahiAppNetTest, APhoneCapturedOnTheWiFiIsSeenThereAtTheComputerOnceItIsAwayAndBridged) {
    const auto& phoneService = lan->phoneService();
    app().start();
    ASSERT_NE(app().mainWindow(), nullptr);

    // The sheet captures the phone from the network and the user saves it with its peer.
    ASSERT_TRUE(assembled->addPhoneThroughSheet("Test iPhone")) << lan->computer().daemonLog();
    const DeviceProfile profile = app().coordinator().profiles().front();
    EXPECT_EQ(profile.bonjourName, phoneService.instanceName);
    EXPECT_EQ(profile.bonjourHost, phoneService.hostName + ".local");
    EXPECT_EQ(profile.remotePairingPort, phoneService.port);
    EXPECT_EQ(profile.txtRecord.at("authTag"), "q0G4+vOa1w==");
    EXPECT_EQ(profile.providerIP, kPhoneVPN);

    // The phone leaves the Wi-Fi (its goodbyes go out) and is reached over the VPN.
    lan->phone().stopDaemon();
    ASSERT_TRUE(processUntil([&] { return AvahiLan::gone(observed->output(), phoneService.instanceName); }))
        << observed->output();
    test::FakePhone phone(kPhoneVPN, {phoneService.port});
    ASSERT_TRUE(assembled->switchBridgeOn(profile.id(), 60000));

    // Another machine on the Wi-Fi finds the phone's service at the computer, and reaches the
    // phone through the relay there.
    auto seen = [&] { return AvahiLan::resolved(observed->output(), phoneService.instanceName); };
    ASSERT_TRUE(processUntil([&] { return !seen().empty(); })) << observed->output();
    const AvahiLan::Resolved service = seen().back();
    EXPECT_EQ(service.host, phoneService.hostName + ".local");
    EXPECT_EQ(service.address, AvahiLan::computerAddress);
    EXPECT_EQ(service.port, phoneService.port);
    std::vector<std::string> txt = service.txt;
    std::vector<std::string> expected = phoneService.txt;
    std::sort(txt.begin(), txt.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(txt, expected);  // every string; the profile keeps them in the order of their keys
    EXPECT_EQ(AvahiLan::tcpRoundTrip(lan->observer(), service.address, service.port, "over the bridge"),
              "over the bridge");
}

}  // namespace
}  // namespace orvanta::ui
