// The real binary with an enabled profile on disk: started, it restores the bridge (TCP
// reaches the phone through en0's relay); ended with SIGTERM, it leaves the registration
// (its orvanta-dns-sd, waiting here for an avahi-daemon that never comes) running; started
// again, it restores the bridge again.
#include "entry/support/RealApp.h"

#include "netsupport/FakePhone.h"
#include "netsupport/LoopbackClient.h"
#include "netsupport/PrivateNetwork.h"
#include "persistence/DeviceProfile.h"
#include "persistence/DeviceProfileStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace orvanta::test {
namespace {

constexpr const char* kMac = "192.0.2.10";
constexpr const char* kPhone = "198.51.100.7";

bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class RealAppNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isolated()) GTEST_SKIP() << isolationError();
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        addEn0(std::string(kMac) + "/24");
        ASSERT_EQ(run("/usr/sbin/ip", {"addr", "add", std::string(kPhone) + "/32", "dev", "lo"}), 0);

        home.apply(display);
        home.addStandIn("log", "log-stream");
        home.addStandIn("xcrun", "xcrun");
        std::ofstream(home.path("log-stream.txt")).close();
        // No system bus here: the registration waits for one.
        environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.path("no-bus").string());
        environment.set("ORVANTA_LOG_STREAM_RECORD", home.path("log-stream"));
        environment.set("ORVANTA_LOG_STREAM_OUTPUT", home.path("log-stream.txt"));
        environment.set("ORVANTA_XCRUN_FIXTURE", fixturePath("bridge/devicectl-unavailable.json"));

        // The profile a user switched on in an earlier run.
        DeviceProfile profile = DeviceProfile::draft("Test iPhone");
        profile.bonjourName = "Test iPhone";
        profile.bonjourHost = "Test-iPhone.local.";
        profile.providerID = "manual";
        profile.providerIP = kPhone;
        profile.remotePairingPort = 20000;
        profile.tunnelPortRangeStart = 20100;
        profile.tunnelPortRangeEnd = 20101;
        profile.bridgeEnabled = true;
        DeviceProfileStore(home.dataFolder() / "Orvanta").save({profile});
    }

    // Starts the app and waits until TCP sent to en0's control port comes back from the phone.
    std::unique_ptr<Subprocess> startAndSeeTheBridgeRestored() {
        const auto before = home.proxyRegistrations();
        auto app = home.start();
        EXPECT_TRUE(eventually([&] { return tcpRoundTrip(kMac, 20000, "restored") == "restored" || !app->isRunning(); },
                               std::chrono::seconds(60)))
            << describe(*app);
        EXPECT_TRUE(app->isRunning()) << app->standardError();
        EXPECT_TRUE(eventually([&] {
            registration = 0;
            for (const pid_t pid : home.proxyRegistrations())
                if (std::find(before.begin(), before.end(), pid) == before.end()) registration = pid;
            return registration != 0;
        }));
        return app;
    }

    // What the process is doing, for a failure's message: which program it is by now (the
    // stand-ins' wrapper or the app), where its threads wait, and what the app logged.
    std::string describe(Subprocess& app) {
        const std::filesystem::path proc = "/proc/" + std::to_string(app.pid());
        std::string text = "command line:";
        for (char c : readFile(proc / "cmdline")) text += c == '\0' ? ' ' : c;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(proc / "task", error))
            text += "\nthread " + readFile(task.path() / "comm") + " waits in " + readFile(task.path() / "wchan");
        return text + "\nlog:\n" + readFile(home.dataFolder() / "Orvanta/diagnostics.log");
    }

    ScopedEnvironment environment;
    VirtualDisplay display;
    RealAppHome home;
    pid_t registration = 0;  // of the last start
};

TEST_F(RealAppNetTest, RestoresTheEnabledBridgeAtEveryStartAndQuitsOnSigtermLeavingItsRegistration) {
    FakePhone phone(kPhone, {20000, 20100, 20101});

    auto first = startAndSeeTheBridgeRestored();
    EXPECT_EQ(tcpRoundTrip(kMac, 20101, "tunnel"), "tunnel");
    first->terminate();
    ASSERT_TRUE(first->waitUntilExit(std::chrono::seconds(20)));
    EXPECT_FALSE(first->terminatedBySignal());
    EXPECT_EQ(first->terminationStatus(), 0) << first->standardError();
    // The relays went with the process; the registration's dns-sd outlives it.
    EXPECT_TRUE(eventually([] { return tcpRoundTrip(kMac, 20000, "gone").empty(); }));
    EXPECT_TRUE(alive(registration));

    auto second = startAndSeeTheBridgeRestored();
    second->terminate();
    ASSERT_TRUE(second->waitUntilExit(std::chrono::seconds(20)));
    EXPECT_EQ(second->terminationStatus(), 0) << second->standardError();

    const std::string log = readFile(home.dataFolder() / "Orvanta/diagnostics.log");
    EXPECT_NE(log.find("Test iPhone: bridge active"), std::string::npos) << log;
}

}  // namespace
}  // namespace orvanta::test
