#include "app/AppCoordinator.h"

#include "app/UpdateChecker.h"
#include "app/UserFacingConnectionError.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "proxy/ProxyBridgeText.h"
#include "support/CoordinatorHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Mode = test::ScriptedProbe::Mode;

const std::string kProfileLine =
    "\"Test iPhone\" id=Test-iPhone.local.#manual host=Test-iPhone.local. provider=Manual IP ip=198.51.100.7 "
    "port=20000 range=20100-20103 bridgeEnabled=";

class AppCoordinatorTest : public test::CoordinatorTest {};

TEST_F(AppCoordinatorTest, FirstStartHasNothingAndSaysWhichVersionStarted) {
    make();
    EXPECT_TRUE(coordinator->profiles().empty());
    EXPECT_TRUE(coordinator->statusByProfileID().empty());
    EXPECT_EQ(coordinator->overallStatus(), BridgeStatus::off());
    EXPECT_TRUE(coordinator->installedProviders().empty());
    EXPECT_EQ(diagnosticTexts().front(), "Orvanta started \u2014 version " + UpdateChecker::currentVersion());
}

TEST_F(AppCoordinatorTest, LeftoverRegistrationsAreEndedAndReportedAfterConstruction) {
    setProcessListing(
        "  311 /usr/bin/dns-sd -i en0 -P Alice _remotepairing._tcp local 55321 a.local 192.0.2.10\n"
        "  500 /usr/bin/dns-sd -Z _remotepairing._tcp local\n");
    make();
    EXPECT_EQ(*signalled, std::vector<pid_t>{311});
    const std::size_t linesAtConstruction = diagnostics().size();
    ASSERT_TRUE(runUntil([&] { return diagnostics().size() > linesAtConstruction; }));
    EXPECT_EQ(diagnosticTexts().back(),
              "Cleared 1 leftover Bonjour proxy registration(s) from a previous launch (pid 311).");
}

TEST_F(AppCoordinatorTest, AMonitorThatCannotStartIsLoggedAndConstructionGoesOn) {
    auto d = dependencies();
    d.startInterfaceMonitor = [](InterfaceMonitor&) {
        throw std::system_error(EMFILE, std::generic_category(), "route socket");
    };
    *interfaceName = "wlp2s0";
    make(std::move(d));
    const auto texts = diagnosticTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& line) {
        return line.starts_with("Wi-Fi address (wlp2s0) cannot be followed: route socket: ");
    }));
    coordinator->saveProfile(profile(), true);
    EXPECT_EQ(coordinator->profiles().size(), 1u);
}

TEST_F(AppCoordinatorTest, ChangesArePublishedAfterTheOperationOncePerTurn) {
    make();
    loop->drain();
    publishes = 0;
    coordinator->saveProfile(profile(), false);
    coordinator->saveProfile(profile("Renamed"), false);
    EXPECT_EQ(publishes, 0);  // never inside the operation
    loop->drain();
    EXPECT_EQ(publishes, 1);

    // A new user line alone is a change of the coordinator's too.
    coordinator->logs().user("Hello");
    loop->drain();
    EXPECT_EQ(publishes, 2);
}

// Profiles.

TEST_F(AppCoordinatorTest, TheProfileLineNamesWhatTheSaveDid) {
    make();
    DeviceProfile p = profile();
    p.bridgeEnabled.reset();
    struct Step {
        DeviceProfile profile;
        bool announce;
        std::string diagnostic;
        std::optional<std::string> user;
    };
    DeviceProfile renamed = p;
    renamed.displayName = "Renamed";
    DeviceProfile enabled = p;
    enabled.bridgeEnabled = true;
    DeviceProfile other = p;
    other.bonjourHost = "Other.local.";
    const Step steps[] = {
        {p, true, "Profile added: " + kProfileLine + "false", "Device \"Test iPhone\" added."},
        {renamed, true, "Profile updated: \"Renamed\"" + kProfileLine.substr(13) + "false",
         "Device \"Renamed\" updated."},
        {enabled, false, "Profile persisted: " + kProfileLine + "true", std::nullopt},
        {other, false,
         "Profile persisted: \"Test iPhone\" id=Other.local.#manual host=Other.local. provider=Manual IP "
         "ip=198.51.100.7 port=20000 range=20100-20103 bridgeEnabled=false",
         std::nullopt},
    };
    for (const Step& step : steps) {
        const std::size_t users = userLines().size();
        coordinator->saveProfile(step.profile, step.announce);
        EXPECT_EQ(diagnosticTexts().back(), step.user ? "USER  " + *step.user : step.diagnostic);
        EXPECT_TRUE(hasDiagnostic(step.diagnostic)) << step.diagnostic;
        EXPECT_EQ(userLines().size(), users + (step.user ? 1 : 0));
        if (step.user) {
            EXPECT_EQ(userLines().back(), *step.user);
        }
    }
    ASSERT_EQ(coordinator->profiles().size(), 2u);
    EXPECT_EQ(coordinator->profiles()[0].displayName, "Test iPhone");  // replaced in place
    EXPECT_EQ(coordinator->profiles()[0].bridgeEnabled, std::optional<bool>(true));
}

TEST_F(AppCoordinatorTest, AnotherProviderIsAnotherProfile) {
    make();
    coordinator->saveProfile(profile("Test iPhone", "manual"), true);
    coordinator->saveProfile(profile("Test iPhone", "tailscale"), true);
    ASSERT_EQ(coordinator->profiles().size(), 2u);
    EXPECT_EQ(coordinator->profiles()[1].id(), "Test-iPhone.local.#tailscale");
    EXPECT_EQ(userLines().back(), "Device \"Test iPhone\" added.");
}

TEST_F(AppCoordinatorTest, SwitchingOnSavesTheStoredProfileWithTheFlagAndNothingElse) {
    make();
    coordinator->saveProfile(profile(), false);
    DeviceProfile stale = profile("Old Name");
    stale.providerIP = "203.0.113.9";
    coordinator->startBridge(stale, true);
    EXPECT_TRUE(hasDiagnostic("Profile persisted: " + kProfileLine + "true"));
    EXPECT_EQ(coordinator->profiles()[0].displayName, "Test iPhone");
    EXPECT_EQ(coordinator->profiles()[0].bridgeEnabled, std::optional<bool>(true));

    // Switching off a profile whose flag is already off saves nothing.
    coordinator->stopBridge(stale);
    const std::size_t lines = diagnostics().size();
    coordinator->stopBridge(stale);
    EXPECT_EQ(countDiagnostic("Profile persisted: " + kProfileLine + "false"), 2u);  // the first save, the first stop
    EXPECT_EQ(diagnosticsSince(lines),
              (std::vector<std::string>{"Bridge torn down for \"Old Name\" (announceClose=true, wasRunning=false)"}));
}

TEST_F(AppCoordinatorTest, AFoundPortIsSavedWithItsLinesAndTheStoredPortWritesNothing) {
    make();
    coordinator->saveProfile(profile(), true);
    probe->setMode(Mode::refuse);
    probe->setScanReport({49300, {}});
    coordinator->diagnose(profile());
    ASSERT_TRUE(runUntil([&] { return hasUserLine("Port ping succeeded."); }));
    const auto texts = diagnosticTexts();
    const auto port =
        std::find(texts.begin(), texts.end(), "Test iPhone: RemotePairing port updated 20000 \u2192 49300");
    ASSERT_NE(port, texts.end());
    EXPECT_EQ(*(port + 1),
              "Profile updated: \"Test iPhone\"" +
                  kProfileLine.substr(13).replace(kProfileLine.substr(13).find("port=20000"), 10, "port=49300") +
                  "false");
    EXPECT_EQ(*(port + 2), "USER  Device \"Test iPhone\" updated.");
    EXPECT_EQ(texts.back(), "USER  Port ping succeeded.");
    EXPECT_TRUE(hasDiagnostic("Test iPhone: responded on RemotePairing port 49300."));
    EXPECT_EQ(coordinator->profiles()[0].remotePairingPort, 49300);

    // The port that is stored already: no port line, no save.
    probe->setMode(Mode::answer);
    const std::size_t lines = diagnostics().size();
    coordinator->diagnose(coordinator->profiles()[0]);
    ASSERT_TRUE(runUntil([&] { return diagnostics().size() >= lines + 3; }));
    EXPECT_EQ(
        diagnosticsSince(lines),
        (std::vector<std::string>{
            "Test iPhone: user-triggered port scan on 198.51.100.7", "Test iPhone: port scan started (198.51.100.7)",
            "Test iPhone: responded on RemotePairing port 49300.", "USER  Port ping succeeded."}));
}

TEST_F(AppCoordinatorTest, DeletingRemovesTheProfileAfterSavingItsFlagOff) {
    make();
    DeviceProfile p = profile();
    p.bridgeEnabled = true;
    coordinator->saveProfile(p, false);
    const std::size_t lines = diagnostics().size();
    coordinator->deleteProfile(p);
    EXPECT_TRUE(coordinator->profiles().empty());
    EXPECT_EQ(diagnosticsSince(lines),
              (std::vector<std::string>{"Bridge torn down for \"Test iPhone\" (announceClose=true, wasRunning=false)",
                                        "Profile persisted: " + kProfileLine + "false",
                                        "Profile removed: \"Test iPhone\" id=Test-iPhone.local.#manual"}));
    EXPECT_EQ(coordinator->statusByProfileID().at(p.id()), BridgeStatus::off());
}

// Bridges.

TEST_F(AppCoordinatorTest, OverallStatusFollowsTheBridges) {
    make();
    DeviceProfile failing = profile("Failing");
    failing.bonjourHost = "Failing.local.";
    DeviceProfile starting = profile("Starting");
    starting.bonjourHost = "Starting.local.";
    starting.remotePairingPort = 30000;
    coordinator->saveProfile(failing, false);
    coordinator->saveProfile(starting, false);

    probe->setMode(Mode::refuse);
    coordinator->startBridge(failing, false);
    ASSERT_TRUE(runUntil([&] { return status(failing).isError(); }));
    EXPECT_EQ(coordinator->overallStatus(), status(failing));

    probe->setMode(Mode::hold);
    coordinator->startBridge(starting, false);
    ASSERT_TRUE(settleStatus(starting, BridgeStatus::pairing()));
    EXPECT_EQ(coordinator->overallStatus(), BridgeStatus::pairing());

    const std::map<std::string, BridgeStatus> onAndPairing{{"a", BridgeStatus::pairing()}, {"b", BridgeStatus::on()}};
    EXPECT_EQ(BridgeStatus::overall(onAndPairing), BridgeStatus::on());
    EXPECT_EQ(BridgeStatus::overall({{"a", BridgeStatus::off()}, {"b", BridgeStatus::off()}}), BridgeStatus::off());
    EXPECT_EQ(BridgeStatus::error("x"), BridgeStatus::error("x"));
    EXPECT_NE(BridgeStatus::error("x"), BridgeStatus::error("y"));
    EXPECT_NE(BridgeStatus::error(""), BridgeStatus::off());
}

TEST_F(AppCoordinatorTest, StartingShowsPairingOnlyAfterTheCallReturned) {
    make();
    coordinator->saveProfile(profile(), false);
    probe->setMode(Mode::hold);
    coordinator->startBridge(profile(), true);
    EXPECT_EQ(coordinator->statusByProfileID().at(profile().id()), BridgeStatus::off());
    ASSERT_TRUE(settleStatus(profile(), BridgeStatus::pairing()));
    EXPECT_TRUE(hasUserLine("Bridging to \"Test iPhone\""));
    EXPECT_TRUE(
        hasDiagnostic("Starting bridge for \"Test iPhone\": provider=Manual IP ip=198.51.100.7 port=20000 "
                      "scanIfPortStale=true localIP=192.0.2.10"));
}

TEST_F(AppCoordinatorTest, AnErrorIsLoggedRawThenWordedForTheUser) {
    make();
    coordinator->saveProfile(profile(), false);
    probe->setMode(Mode::refuse);
    coordinator->startBridge(profile(), false);
    ASSERT_TRUE(runUntil([&] { return status(profile()).isError(); }));

    const std::string raw =
        ProxyBridgeText::unreachable("198.51.100.7", 20000, RemotePairingProbeResult::refused, "Manual IP");
    const std::string worded = UserFacingConnectionError::message(raw, "Manual IP");
    ASSERT_NE(raw, worded);
    EXPECT_EQ(status(profile()), BridgeStatus::error(worded));
    const auto texts = diagnosticTexts();
    const auto rawLine = std::find(texts.begin(), texts.end(), "Test iPhone: error \u2014 " + raw);
    ASSERT_NE(rawLine, texts.end());
    EXPECT_EQ(*(rawLine + 1), "USER  Connection error: " + worded);
}

TEST_F(AppCoordinatorTest, TeardownLinesSayWhetherTheBridgeHadRun) {
    make();
    DeviceProfile failed = profile();
    coordinator->saveProfile(failed, false);
    probe->setMode(Mode::refuse);
    coordinator->startBridge(failed, false);
    ASSERT_TRUE(runUntil([&] { return status(failed).isError(); }));

    // Switching on again replaces the failed bridge without a closing line.
    probe->setMode(Mode::hold);
    std::size_t lines = diagnostics().size();
    coordinator->startBridge(failed, false);
    EXPECT_EQ(diagnosticsSince(lines)[0],
              "Bridge torn down for \"Test iPhone\" (announceClose=false, wasRunning=true)");
    EXPECT_EQ(userLines().back(), "Bridging to \"Test iPhone\"");
    EXPECT_FALSE(hasUserLine("Bridge is closed \"Test iPhone\""));

    // Stopping a pairing bridge closes it.
    ASSERT_TRUE(settleStatus(failed, BridgeStatus::pairing()));
    coordinator->stopBridge(failed);
    EXPECT_EQ(userLines().back(), "Bridge is closed \"Test iPhone\"");
    loop->drain();
    EXPECT_EQ(status(failed), BridgeStatus::off());  // the stopped bridge's idle report changes nothing

    // Deleting a profile in error closes it too; deleting one that is off does not.
    probe->setMode(Mode::refuse);
    coordinator->startBridge(failed, false);
    ASSERT_TRUE(runUntil([&] { return status(failed).isError(); }));
    DeviceProfile idle = profile("Idle");
    idle.bonjourHost = "Idle.local.";
    coordinator->saveProfile(idle, false);
    lines = diagnostics().size();
    coordinator->deleteProfile(failed);
    coordinator->deleteProfile(idle);
    const auto since = diagnosticsSince(lines);
    EXPECT_EQ(since[0], "Bridge torn down for \"Test iPhone\" (announceClose=true, wasRunning=true)");
    EXPECT_EQ(since[1], "USER  Bridge is closed \"Test iPhone\"");
    EXPECT_TRUE(hasDiagnostic("Bridge torn down for \"Idle\" (announceClose=true, wasRunning=false)"));
    EXPECT_FALSE(hasUserLine("Bridge is closed \"Idle\""));
}

TEST_F(AppCoordinatorTest, TeardownOfAnUnknownIdOnlySetsOff) {
    make();
    const std::size_t lines = diagnostics().size();
    coordinator->stopBridge(profile());  // a stopBridge names the profile, so the line is written
    EXPECT_EQ(diagnosticsSince(lines).size(), 1u);
    EXPECT_EQ(coordinator->statusByProfileID().at(profile().id()), BridgeStatus::off());
}

TEST_F(AppCoordinatorTest, RestoreStartsTheEnabledBridgesOnce) {
    DeviceProfile a = profile("A");
    a.bonjourHost = "A.local.";
    a.bridgeEnabled = true;
    DeviceProfile b = profile("B");
    b.bonjourHost = "B.local.";
    b.bridgeEnabled = false;
    DeviceProfile c = profile("C");
    c.bonjourHost = "C.local.";
    c.bridgeEnabled = true;
    {
        make();
        for (const auto& p : {a, b, c}) coordinator->saveProfile(p, false);
        coordinator.reset();
    }
    make();
    probe->setMode(Mode::hold);
    const std::size_t lines = diagnostics().size();
    coordinator->restorePersistedBridges();
    const auto since = diagnosticsSince(lines);
    ASSERT_GE(since.size(), 6u);
    EXPECT_EQ(since[0], "A: restoring bridge from previous session");
    EXPECT_EQ(since[2], "USER  Bridging to \"A\"");
    EXPECT_EQ(since[3],
              "Starting bridge for \"A\": provider=Manual IP ip=198.51.100.7 port=20000 "
              "scanIfPortStale=true localIP=192.0.2.10");
    EXPECT_EQ(since[4], "C: restoring bridge from previous session");
    EXPECT_FALSE(hasDiagnostic("B: restoring bridge from previous session"));
    ASSERT_TRUE(settleStatus(a, BridgeStatus::pairing()));
    ASSERT_TRUE(settleStatus(c, BridgeStatus::pairing()));
    ASSERT_TRUE(waitForProbeCalls(2));

    const std::size_t after = diagnostics().size();
    coordinator->restorePersistedBridges();
    loop->drain();
    EXPECT_EQ(diagnostics().size(), after);
    EXPECT_EQ(probe->calls().size(), 2u);
    EXPECT_EQ(status(a), BridgeStatus::pairing());
}

TEST_F(AppCoordinatorTest, TheCaptureIsToldTheLowerCasedHostsOfRunningBridges) {
    make();
    DeviceProfile p = profile();
    p.bonjourHost = "\xC3\x89MILE-iPhone.local";  // ÉMILE
    coordinator->saveProfile(p, false);
    probe->setMode(Mode::hold);
    coordinator->startBridge(p, false);
    ASSERT_TRUE(settleStatus(p, BridgeStatus::pairing()));
    EXPECT_EQ(AppCoordinatorTestAccess::activeProxyHosts(*coordinator),
              (std::set<std::string>{"\xC3\xA9mile-iphone.local"}));
    coordinator->stopBridge(p);
    EXPECT_TRUE(AppCoordinatorTestAccess::activeProxyHosts(*coordinator).empty());
}

// Wi-Fi address changes.

class AddressChangeTest : public AppCoordinatorTest {
protected:
    void startHeld(const DeviceProfile& p) {
        coordinator->saveProfile(p, false);
        probe->setMode(Mode::hold);
        const std::size_t calls = probe->calls().size();
        coordinator->startBridge(p, true);
        ASSERT_TRUE(settleStatus(p, BridgeStatus::pairing()));
        ASSERT_TRUE(waitForProbeCalls(calls + 1));
    }
    void report(const std::optional<std::string>& newAddress) {
        *address = newAddress;
        AppCoordinatorTestAccess::reportAddress(*coordinator, WiFiAddress{*interfaceName, newAddress});
        loop->drain();
    }
    // Restarts show as probes of a new bridge.
    bool restarted(std::size_t probesBefore) { return waitForProbeCalls(probesBefore + 1); }
};

TEST_F(AddressChangeTest, TheFirstReportOfTheStartAddressRestartsNothing) {
    make();
    startHeld(profile());
    report("192.0.2.10");
    EXPECT_TRUE(hasDiagnostic("en0 IP changed: 192.0.2.10 \u2014 restarting bridges"));
    runFor(50ms);
    EXPECT_EQ(probe->calls().size(), 1u);

    report("192.0.2.77");
    EXPECT_TRUE(restarted(1));
    EXPECT_EQ(status(profile()), BridgeStatus::pairing());
}

TEST_F(AddressChangeTest, TheSameAddressOnAnotherInterfaceRestartsWhatRuns) {
    make();
    startHeld(profile());
    *interfaceName = "eth0";  // a cable, given the address the Wi-Fi had
    report("192.0.2.10");
    EXPECT_TRUE(hasDiagnostic("eth0 IP changed: 192.0.2.10 \u2014 restarting bridges"));
    EXPECT_TRUE(restarted(1));
}

TEST_F(AddressChangeTest, LosingTheAddressRestartsNothingAndItsReturnRestartsWhatRan) {
    make();
    DeviceProfile failed = profile("Failed");
    failed.bonjourHost = "Failed.local.";
    coordinator->saveProfile(failed, false);
    probe->setMode(Mode::refuse);
    coordinator->startBridge(failed, false);
    ASSERT_TRUE(runUntil([&] { return status(failed).isError(); }));
    startHeld(profile());
    const std::size_t probes = probe->calls().size();

    // Nothing restarts, and the line says so.
    report(std::nullopt);
    EXPECT_TRUE(hasDiagnostic("en0 has no IPv4 address \u2014 bridges restart when it returns"));
    EXPECT_FALSE(hasDiagnostic("en0 IP changed: none \u2014 restarting bridges"));
    runFor(50ms);
    EXPECT_EQ(probe->calls().size(), probes);
    EXPECT_EQ(status(profile()), BridgeStatus::pairing());

    // The same address as before still restarts the bridge that was running, not the failed one.
    report("192.0.2.10");
    ASSERT_TRUE(restarted(probes));
    runFor(50ms);
    EXPECT_EQ(probe->calls().size(), probes + 1);
    EXPECT_EQ(probe->calls().back(), "198.51.100.7:20000");
    EXPECT_TRUE(status(failed).isError());
}

TEST_F(AddressChangeTest, ABridgeThatFailedForWantOfAnAddressStartsWhenOneArrives) {
    make();
    *interfaceName = std::nullopt;  // no interface qualifies yet
    *address = std::nullopt;
    DeviceProfile p = profile();
    coordinator->saveProfile(p, false);
    coordinator->startBridge(p, true);
    ASSERT_TRUE(runUntil([&] { return status(p).isError(); }));
    EXPECT_TRUE(hasDiagnostic("Test iPhone: error \u2014 Could not read local IP (Wi-Fi)"));
    EXPECT_TRUE(
        hasDiagnostic("Starting bridge for \"Test iPhone\": provider=Manual IP ip=198.51.100.7 port=20000 "
                      "scanIfPortStale=true localIP=none"));

    // A disabled profile's bridge would stay down; this one is enabled.
    probe->setMode(Mode::refuse);
    probe->setScanReport({});
    *interfaceName = "wlp2s0";
    report("192.0.2.10");
    ASSERT_TRUE(runUntil([&] { return probe->calls().size() >= 2; }));
    EXPECT_EQ(probe->calls(), (std::vector<std::string>{"198.51.100.7:20000", "scan 198.51.100.7"}));  // as asked
}

TEST_F(AddressChangeTest, AScanOfABridgeWaitingForAnAddressLeavesItWaiting) {
    make();
    *address = std::nullopt;
    coordinator->saveProfile(profile(), false);
    coordinator->startBridge(profile(), true);
    ASSERT_TRUE(runUntil([&] { return status(profile()).isError(); }));

    // The scan replaces the held bridge (its copy predates the saved switch), and the
    // replacement must still come up when the Wi-Fi does.
    probe->setMode(Mode::refuse);
    probe->setScanReport({});
    coordinator->diagnose(coordinator->profiles()[0]);
    ASSERT_TRUE(runUntil([&] { return hasUserLine("Port ping failed."); }));
    const std::size_t probes = probe->calls().size();

    report("192.0.2.10");
    ASSERT_TRUE(runUntil([&] { return probe->calls().size() >= probes + 2; }));
    EXPECT_EQ(probe->calls()[probes], "198.51.100.7:20000");
    EXPECT_EQ(probe->calls()[probes + 1], "scan 198.51.100.7");  // as the switch asked
}

TEST_F(AddressChangeTest, ARestartProbesThePortStoredSinceTheBridgeWasMade) {
    make();
    startHeld(profile());
    DeviceProfile moved = coordinator->profiles()[0];
    moved.remotePairingPort = 49300;  // what a scan's onDiscoveredPort saves
    coordinator->saveProfile(moved, true);
    report("192.0.2.77");
    ASSERT_TRUE(restarted(1));
    EXPECT_EQ(probe->calls().back(), "198.51.100.7:49300");
    EXPECT_EQ(status(profile()), BridgeStatus::pairing());
    EXPECT_EQ(std::count(userLines().begin(), userLines().end(), "Bridging to \"Test iPhone\""), 1);
}

// The user's port scan.

TEST_F(AppCoordinatorTest, ScanLinesNameAtMostSixSilentPorts) {
    make();
    coordinator->saveProfile(profile(), false);
    probe->setMode(Mode::refuse);
    probe->setScanReport({std::nullopt, {49152, 49153, 49154, 49155, 49156, 49157, 49158, 49159}});
    coordinator->diagnose(profile());
    ASSERT_TRUE(runUntil([&] { return hasUserLine("Port ping failed."); }));
    EXPECT_EQ(diagnosticTexts().end()[-2],
              "Test iPhone: No RemotePairing service. The Manual IP path is healthy (open ports: 49152, 49153, "
              "49154, 49155, 49156, 49157) but remotepairingd isn't listening on the Manual IP interface.");

    // Nothing open at all.
    probe->setScanReport({});
    coordinator->logs().clearUserLines();
    coordinator->diagnose(profile());
    ASSERT_TRUE(runUntil([&] { return hasUserLine("Port ping failed."); }));
    EXPECT_EQ(diagnosticTexts().end()[-2],
              "Test iPhone: none of the device's ports responded \u2014 is Manual IP connected on the iPhone?");
}

TEST_F(AppCoordinatorTest, AScanAfterAnEditUsesTheStoredAddress) {
    make();
    coordinator->saveProfile(profile(), false);
    probe->setMode(Mode::refuse);
    coordinator->startBridge(profile(), false);
    ASSERT_TRUE(runUntil([&] { return status(profile()).isError(); }));

    DeviceProfile edited = coordinator->profiles()[0];
    edited.providerIP = "203.0.113.9";  // same id, new typed address
    coordinator->saveProfile(edited, true);
    probe->setScanReport({});
    coordinator->diagnose(edited);
    ASSERT_TRUE(runUntil([&] { return hasUserLine("Port ping failed."); }));
    EXPECT_EQ(probe->calls().back(), "scan 203.0.113.9");
    EXPECT_TRUE(hasDiagnostic("Test iPhone: user-triggered port scan on 203.0.113.9"));
    EXPECT_TRUE(status(profile()).isError());  // the failed bridge's status stays until it is switched on again
}

}  // namespace
}  // namespace orvanta
