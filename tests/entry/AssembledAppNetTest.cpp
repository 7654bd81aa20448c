// The assembled application in one process, driven through its widgets: the phone's service
// is captured, the user adds it with its Tailscale peer in the sheet and switches its bridge
// on, and TCP sent to en0's control port reaches the phone.
#include "ui/entry/OrvantaApp.h"

#include "entry/support/AssembledApp.h"
#include "netsupport/FakePhone.h"
#include "netsupport/LoopbackClient.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/MainQueue.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/MainWindowView.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <fstream>

namespace orvanta::ui {
namespace {

constexpr const char* kMac = "192.0.2.10";
constexpr const char* kPhone = "100.101.7.12";  // the Tailscale fixture's peer "iPhone"
constexpr std::uint16_t kPhonePort = 49152;

// What `dns-sd -Z` prints for the one phone on the network.
constexpr const char* kZoneDump =
    "Browsing for _remotepairing._tcp.local\n"
    "DATE: ---Tue 14 May 2024---\n"
    "10:41:13.366  ...STARTING...\n"
    "_remotepairing._tcp                             PTR     "
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp\n"
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp SRV     0 0 49152 Janes-iPhone.local. ; Replace "
    "with unicast FQDN of target host\n"
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp TXT     "
    "\"identifier=9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61\" \"ver=23\"\n";

class AssembledAppNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        test::addEn0(std::string(kMac) + "/24");
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kPhone) + "/32", "dev", "lo"}), 0);

        std::filesystem::create_directories(folder / "zone");
        std::ofstream(folder / "zone/dump-1.txt") << kZoneDump;
        environment.set("ORVANTA_DNS_SD_ZONE_DIR", folder / "zone");
        environment.set("ORVANTA_DNSSD_PROXY_RECORD", folder / "registration");
        assembled = std::make_unique<test::AssembledApp>(environment, folder.path(), test::toolPath("dns-sd"), 20000);
    }

    OrvantaApp& app() { return assembled->app(); }
    MainWindowView* view() { return assembled->view(); }
    bool processUntil(const std::function<bool()>& condition) { return assembled->processUntil(condition); }

    pid_t registrationPid() {
        const auto record = test::StandInRecord::read(folder / "registration");
        return record ? record->pid : 0;
    }

    test::ScopedEnvironment environment;
    test::TemporaryDirectory folder;
    std::unique_ptr<test::AssembledApp> assembled;
};

TEST_F(AssembledAppNetTest, AUserAddsACapturedPhoneSwitchesItOnAndItsControlPortReachesThePhone) {
    test::FakePhone phone(kPhone, {kPhonePort});
    app().start();
    ASSERT_NE(app().mainWindow(), nullptr);

    // Add device: the sheet captures the phone and lists the Tailscale peer.
    ASSERT_TRUE(assembled->addPhoneThroughSheet("Jane's iPhone"));
    const DeviceProfile profile = app().coordinator().profiles().front();
    EXPECT_EQ(profile.displayName, "Jane's iPhone");
    EXPECT_EQ(profile.providerIP, kPhone);
    EXPECT_EQ(profile.remotePairingPort, kPhonePort);

    // Its row, then its switch.
    ASSERT_TRUE(assembled->switchBridgeOn(profile.id()));
    QListWidgetItem* row = view()->deviceList()->row(profile.id());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(processUntil([&] { return DeviceList::statusText(row) == "Bridge active"; }));
    EXPECT_EQ(app().menuBarExtra().label(), MenuBarLabel(BridgeStatus::on(), false));
    EXPECT_EQ(app().menuBarExtra().trayIcon().toolTip(), "Orvanta\nBridge active");
    EXPECT_EQ(test::tcpRoundTrip(kMac, kPhonePort, "over the bridge"), "over the bridge");

    // A main window opened anew runs the launch task again, which restarts nothing.
    const pid_t registration = registrationPid();
    ASSERT_NE(registration, 0);
    app().mainWindow()->close();
    ASSERT_TRUE(processUntil([&] { return app().mainWindow() == nullptr; }));
    app().showMainWindow();
    bool drained = false;
    MainQueue::post([&] { drained = true; });
    ASSERT_TRUE(processUntil([&] { return drained; }));
    QTest::qWait(200);
    EXPECT_EQ(app().coordinator().status(profile.id()), BridgeStatus::on());
    EXPECT_EQ(registrationPid(), registration);
    EXPECT_EQ(test::tcpRoundTrip(kMac, kPhonePort, "still there"), "still there");
}

}  // namespace
}  // namespace orvanta::ui
