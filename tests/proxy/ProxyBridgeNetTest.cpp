#include "proxy/ProxyBridge.h"

#include "netsupport/FakePhone.h"
#include "netsupport/LoopbackClient.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/OpenFiles.h"
#include "relay/TCPRelay.h"
#include "relay/UDPRelay.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace orvanta {

// Drives the watcher's report path with a chosen generation.
struct ProxyBridgeTestAccess {
    static std::uint64_t generation(const ProxyBridge& bridge) { return bridge.generations_->generation; }
    static void report(ProxyBridge& bridge, std::uint16_t port, std::uint64_t generation) {
        bridge.handleDiscoveredTunnelPort(port, generation, "192.0.2.10");
    }
};

namespace {

using namespace std::chrono_literals;
using test::bound;
using test::canBind;
using test::processGone;
using test::StandInRecord;
using test::tcpRoundTrip;
using test::udpRoundTrip;

constexpr const char* kMac = "192.0.2.10";
constexpr const char* kPhone = "198.51.100.7";

// The phone at its mesh-VPN address.
class FakePhone : public test::FakePhone {
public:
    explicit FakePhone(const std::vector<std::uint16_t>& ports) : test::FakePhone(kPhone, ports) {}
};

class ProxyBridgeNetTest : public test::MainQueueTest {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        test::MainQueueTest::SetUp();
        test::addEn0(std::string(kMac) + "/24");
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "replace", std::string(kPhone) + "/32", "dev", "lo"}), 0);
        test::raiseOpenFilesLimit();
        // The connections of earlier tests linger on ephemeral ports of the Mac's address,
        // which by default overlap the default tunnel range: this namespace takes its own
        // below it, so every range listener finds its port free.
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "24000 40000";

        std::ofstream(dir / "ps.txt").close();
        std::ofstream(dir / "log.txt") << "2025-03-14 09:26:53.402 Df remotepairingd[412:2f1c] Got tunnel endpoint: "
                                          "'[fd7a:115c::4]:20110'\n";
        environment.set("ORVANTA_PS_LISTING", dir / "ps.txt");
        environment.set("ORVANTA_DNSSD_PROXY_RECORD", dir / "dns-sd");
        environment.set("ORVANTA_LOG_STREAM_RECORD", dir / "log-stream");
        environment.set("ORVANTA_LOG_STREAM_OUTPUT", dir / "log.txt");
        environment.set("ORVANTA_XCRUN_FIXTURE", test::fixturePath("bridge/devicectl-unavailable.json"));
    }

    void TearDown() override {
        if (bridge) bridge->stop();
        bridge.reset();
        test::MainQueueTest::TearDown();
    }

    ToolPaths tools() const {
        ToolPaths paths;
        paths.dnsSd = test::toolPath("dns-sd-proxy");
        paths.log = test::toolPath("log-stream");
        paths.ps = test::toolPath("ps-listing");
        paths.xcrun = test::toolPath("xcrun");
        return paths;
    }

    static DeviceProfile profile(std::uint16_t port, std::uint16_t rangeStart, std::uint16_t rangeEnd) {
        DeviceProfile p = DeviceProfile::draft("Test iPhone");
        p.bonjourName = "Test iPhone";
        p.bonjourHost = "Test-iPhone.local.";
        p.providerID = "manual";
        p.providerIP = kPhone;
        p.remotePairingPort = port;
        p.tunnelPortRangeStart = rangeStart;
        p.tunnelPortRangeEnd = rangeEnd;
        p.txtRecord = {{"ver", "20"}, {"identifier", "ABC"}};
        return p;
    }

    // A bridge whose phone is taken as remote and as answering on its stored port, so the
    // relay set-up runs without a phone behind it.
    void makeAnsweringBridge(DeviceProfile p, ToolPaths paths) {
        ProxyBridgeProbes probes;
        probes.tunnelState = [](const std::string&) { return std::optional<std::string>("unavailable"); };
        probes.probe = [](const std::string&, std::uint16_t, std::int64_t, double, double) {
            return RemotePairingProbeResult::speaksRemotePairing;
        };
        makeBridge(std::move(p), paths, probes);
    }

    // The address is en0's; the interface is named as a Linux Wi-Fi would be, so the
    // registration shows that it goes where the look-up said.
    void makeBridge(DeviceProfile p, ToolPaths paths, ProxyBridgeProbes probes = {}) {
        bridge = std::make_shared<ProxyBridge>(
            std::move(p),
            [] {
                return WiFiAddress{"wlp2s0", kMac};
            },
            paths, std::move(probes));
        bridge->onStateChanged = [this](const ProxyBridgeState& state) {
            states.push_back(state);
            events.push_back("state:" + toString(state));
        };
        bridge->onDiscoveredPort = [this](std::uint16_t port) {
            events.push_back("discovered:" + std::to_string(port));
        };
        bridge->onLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logs.push_back(line);
        };
    }

    bool startAndSettle(bool scan = true) {
        bridge->start(scan);
        return runUntil([&] { return bridge->state() != ProxyBridgeState::pairing(); }, 20s);
    }

    bool hasLog(const std::string& line) {
        std::lock_guard lock(logMutex);
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }
    bool hasLogContaining(const std::string& piece) {
        std::lock_guard lock(logMutex);
        for (const auto& line : logs)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }

    StandInRecord registration() {
        std::optional<StandInRecord> record;
        EXPECT_TRUE(runUntil([&] { return (record = StandInRecord::read(dir / "dns-sd")).has_value(); }));
        return record.value_or(StandInRecord{});
    }

    test::ScopedEnvironment environment;
    test::TemporaryDirectory dir;
    std::shared_ptr<ProxyBridge> bridge;
    std::vector<ProxyBridgeState> states;
    std::vector<std::string> events;
    std::mutex logMutex;
    std::vector<std::string> logs;
};

std::vector<std::string> expectedRegistration(const std::string& port) {
    return {"-i", "wlp2s0",         "-P",    "Test iPhone", "_remotepairing._tcp", "local", port, "Test-iPhone.local.",
            kMac, "identifier=ABC", "ver=20"};
}

TEST_F(ProxyBridgeNetTest, BridgesThePhoneEndToEnd) {
    FakePhone phone({20000, 20100, 20103, 20110});
    makeBridge(profile(20000, 20100, 20103), tools());
    ASSERT_TRUE(startAndSettle());
    ASSERT_EQ(states, (std::vector<ProxyBridgeState>{ProxyBridgeState::pairing(), ProxyBridgeState::active()}));
    EXPECT_TRUE(hasLog("Test iPhone: port 20000 verified, 5 TCP + 5 UDP relay open"));

    // Control channel and tunnel range, both transports, through the relays on en0.
    EXPECT_EQ(tcpRoundTrip(kMac, 20000, "hello control"), "hello control");
    EXPECT_EQ(udpRoundTrip(kMac, 20000, "datagram control"), "datagram control");
    EXPECT_EQ(tcpRoundTrip(kMac, 20103, "tunnel bytes"), "tunnel bytes");
    EXPECT_EQ(udpRoundTrip(kMac, 20100, "tunnel datagram"), "tunnel datagram");

    const StandInRecord record = registration();
    EXPECT_EQ(record.arguments, expectedRegistration("20000"));

    // The watcher's port, outside the range, gets relays of its own.
    ASSERT_TRUE(runUntil([&] { return bridge->coveredPorts().contains(20110); }, 10s));
    EXPECT_TRUE(hasLog("Test iPhone: live tunnel port 20110 discovered, relay open"));
    EXPECT_EQ(tcpRoundTrip(kMac, 20110, "live tunnel"), "live tunnel");
    const std::optional<StandInRecord> logRecord = StandInRecord::read(dir / "log-stream");
    ASSERT_TRUE(logRecord);

    bridge->stop();
    EXPECT_EQ(states.back(), ProxyBridgeState::idle());
    EXPECT_TRUE(bridge->relays().empty());
    EXPECT_TRUE(processGone(record.pid));  // stop() waited for dns-sd
    EXPECT_TRUE(runUntil([&] { return processGone(logRecord->pid); }));
    for (const std::uint16_t port : {20000, 20100, 20101, 20102, 20103, 20110})
        EXPECT_TRUE(canBind(kMac, port)) << port;

    // A restart binds the same ports again at once.
    std::filesystem::remove(dir / "dns-sd");
    ASSERT_TRUE(startAndSettle());
    EXPECT_EQ(bridge->state(), ProxyBridgeState::active());
    EXPECT_EQ(tcpRoundTrip(kMac, 20000, "again"), "again");
}

TEST_F(ProxyBridgeNetTest, ScansForAMovedPortBeforeGoingActive) {
    FakePhone phone({49300, 20100});
    makeBridge(profile(20000, 20100, 20101), tools());
    ASSERT_TRUE(startAndSettle(true));
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
    EXPECT_EQ(events, (std::vector<std::string>{"state:pairing", "discovered:49300", "state:active"}));
    EXPECT_TRUE(
        hasLog("Test iPhone: 198.51.100.7:20000 did not respond to RemotePairing (connection refused, port "
               "closed)."));
    EXPECT_TRUE(hasLog("Test iPhone: new port found \u2192 49300 (profile updated)"));
    EXPECT_TRUE(hasLog("Test iPhone: port 49300 verified, 3 TCP + 3 UDP relay open"));
    EXPECT_EQ(tcpRoundTrip(kMac, 49300, "moved"), "moved");
    EXPECT_EQ(registration().arguments, expectedRegistration("49300"));
}

TEST_F(ProxyBridgeNetTest, BusyTcpPortMovesTheControlChannelUp) {
    const int busy = bound(SOCK_STREAM, kMac, 20000);
    ASSERT_GE(busy, 0);
    makeAnsweringBridge(profile(20000, 20100, 20103), tools());
    ASSERT_TRUE(startAndSettle());
    ::close(busy);
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
    EXPECT_FALSE(hasLogContaining("local port 20000 unavailable for TCP"));
    EXPECT_TRUE(
        hasLog("Test iPhone: local port 20000 was unavailable on this Mac \u2014 relaying the RemotePairing "
               "control channel on 20001 instead."));
    EXPECT_TRUE(hasLog("Test iPhone: port 20000 (relayed locally on 20001) verified, 5 TCP + 5 UDP relay open"));
    const StandInRecord record = registration();
    ASSERT_GT(record.arguments.size(), 6u);
    EXPECT_EQ(record.arguments[6], "20001");
}

TEST_F(ProxyBridgeNetTest, BusyUdpPortIsLoggedAlreadyForTheDevicePort) {
    const int busy = bound(SOCK_DGRAM, kMac, 20000);
    ASSERT_GE(busy, 0);
    makeAnsweringBridge(profile(20000, 20100, 20099), tools());
    ASSERT_TRUE(startAndSettle());
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
    EXPECT_TRUE(
        hasLog("Test iPhone: local port 20000 usable for TCP but not UDP (Address already in use), trying "
               "next\u2026"));
    // A range whose end is below its start opens nothing beyond the control channel.
    EXPECT_TRUE(hasLog("Test iPhone: port 20000 (relayed locally on 20001) verified, 1 TCP + 1 UDP relay open"));
    const int tcp = bound(SOCK_STREAM, kMac, 20000);  // the attempt's TCP relay was stopped
    EXPECT_GE(tcp, 0);
    ::close(tcp);
    ::close(busy);
}

TEST_F(ProxyBridgeNetTest, ControlChannelThatCannotBindFailsWithTheListenerError) {
    const int busy = bound(SOCK_STREAM, kMac, 65535);
    ASSERT_GE(busy, 0);
    makeAnsweringBridge(profile(65535, 20100, 20103), tools());
    ASSERT_TRUE(startAndSettle());
    EXPECT_EQ(bridge->state(), ProxyBridgeState::error("Address already in use"));  // one attempt: nothing above 65535
    EXPECT_FALSE(std::filesystem::exists(dir / "dns-sd"));
    ::close(busy);
}

TEST_F(ProxyBridgeNetTest, RegistrationThatCannotLaunchStopsTheControlChannel) {
    ToolPaths paths = tools();
    paths.dnsSd = (dir / "missing-dns-sd").string();
    makeAnsweringBridge(profile(20000, 20100, 20103), paths);
    ASSERT_TRUE(startAndSettle());
    ASSERT_TRUE(bridge->state().isError());
    EXPECT_NE(bridge->state().errorText().find("processLaunchFailed"), std::string::npos)
        << bridge->state().errorText();
    EXPECT_TRUE(canBind(kMac, 20000));
    EXPECT_TRUE(canBind(kMac, 20100));
}

TEST_F(ProxyBridgeNetTest, DevicePortInsideTheRangeIsCoveredOnce) {
    makeAnsweringBridge(profile(20101, 20100, 20103), tools());
    ASSERT_TRUE(startAndSettle());
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
    EXPECT_TRUE(hasLog("Test iPhone: port 20101 verified, 4 TCP + 4 UDP relay open"));
    EXPECT_EQ(bridge->coveredPorts(), (std::set<std::uint16_t>{20100, 20101, 20102, 20103}));
}

TEST_F(ProxyBridgeNetTest, DefaultRangeOpensEveryListenerAndFreesThemOnStop) {
    DeviceProfile p = profile(20000, 0, 0);
    const DeviceProfile draft = DeviceProfile::draft("Test iPhone");
    p.tunnelPortRangeStart = draft.tunnelPortRangeStart;
    p.tunnelPortRangeEnd = draft.tunnelPortRangeEnd;
    makeAnsweringBridge(p, tools());
    ASSERT_TRUE(startAndSettle());
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
    EXPECT_TRUE(hasLog("Test iPhone: port 20000 verified, 3002 TCP + 3002 UDP relay open"));
    bridge->stop();
    for (const std::uint16_t port : {20000, 55000, 56500, 58000}) EXPECT_TRUE(canBind(kMac, port)) << port;
}

// A start first checks that the open-files limit leaves room for what the bridge needs: too
// little fails it with the open-files error before anything opens, never with "active". The
// start line counts the relays that really opened.
TEST_F(ProxyBridgeNetTest, StartsOnlyWithTheDescriptorsItNeedsAndCountsTheRelaysThatOpened) {
    // The control channel and four range ports, a TCP and a UDP listener each, the bridge's
    // UDP flows and the margin.
    constexpr std::size_t needed = 2 * 5 + 4096 + 256;
    struct Case {
        const char* name;
        long spare;  // descriptors beyond what the bridge needs
        bool rangePortBusy;
        const char* line;  // the start line; none when the start fails
    };
    const Case cases[] = {
        {"too few free", -40, false, nullptr},
        {"enough free", 40, false, "Test iPhone: port 20000 verified, 5 TCP + 5 UDP relay open"},
        {"a range port busy for TCP", 40, true, "Test iPhone: port 20000 verified, 4 TCP + 5 UDP relay open"},
    };
    rlimit raised{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (bridge) bridge->stop();
        std::filesystem::remove(dir / "dns-sd");
        states.clear();
        {
            std::lock_guard lock(logMutex);
            logs.clear();
        }
        const int busy = c.rangePortBusy ? bound(SOCK_STREAM, kMac, 20102) : -1;
        makeAnsweringBridge(profile(20000, 20100, 20103), tools());

        const auto inUse = OpenFiles::inUse();
        ASSERT_TRUE(inUse);
        rlimit tight = raised;
        tight.rlim_cur = static_cast<rlim_t>(static_cast<long>(*inUse + needed) + c.spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        const bool settled = startAndSettle();
        ::setrlimit(RLIMIT_NOFILE, &raised);
        if (busy >= 0) ::close(busy);
        ASSERT_TRUE(settled);

        if (!c.line) {
            ASSERT_TRUE(bridge->state().isError()) << toString(bridge->state());
            const std::string text = bridge->state().errorText();
            const std::string head = "Not enough open files for this bridge [needs " + std::to_string(needed) + ", ";
            const std::string tail =
                " free]. Stop another bridge or raise the open-files limit, then switch it on again.";
            ASSERT_EQ(text.substr(0, head.size()), head) << text;
            ASSERT_GT(text.size(), head.size() + tail.size());
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
            EXPECT_LT(std::stoul(text.substr(head.size())), needed) << text;
            EXPECT_EQ(states, (std::vector<ProxyBridgeState>{ProxyBridgeState::pairing(), bridge->state()}));
            EXPECT_TRUE(bridge->relays().empty());
            EXPECT_TRUE(canBind(kMac, 20000));
            EXPECT_FALSE(std::filesystem::exists(dir / "dns-sd"));
        } else {
            EXPECT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());
            EXPECT_TRUE(hasLog(c.line));
        }
    }
}

TEST_F(ProxyBridgeNetTest, WatcherReportsOpenOnlyNewPortsOfTheRunningStart) {
    std::filesystem::remove(dir / "log.txt");
    std::ofstream(dir / "log.txt").close();  // the watcher reports nothing by itself here
    const int busy = bound(SOCK_STREAM, kMac, 20102);
    ASSERT_GE(busy, 0);
    makeAnsweringBridge(profile(20000, 20100, 20103), tools());
    ASSERT_TRUE(startAndSettle());
    ASSERT_EQ(bridge->state(), ProxyBridgeState::active()) << toString(bridge->state());

    // A range relay whose listener fails is logged and leaves the covered ports.
    ASSERT_TRUE(runUntil([&] { return !bridge->coveredPorts().contains(20102); }));
    EXPECT_TRUE(hasLog("Test iPhone: tunnel-range TCP relay on port 20102 failed: Address already in use"));
    ::close(busy);

    const std::uint64_t generation = ProxyBridgeTestAccess::generation(*bridge);
    const std::size_t before = bridge->relays().size();
    ProxyBridgeTestAccess::report(*bridge, 20101, generation);      // covered
    ProxyBridgeTestAccess::report(*bridge, 0, generation);          // no port
    ProxyBridgeTestAccess::report(*bridge, 20200, generation - 1);  // from before a restart
    EXPECT_EQ(bridge->relays().size(), before);
    EXPECT_FALSE(bridge->coveredPorts().contains(20200));

    ProxyBridgeTestAccess::report(*bridge, 20102, generation);  // uncovered again: new relays
    EXPECT_EQ(bridge->relays().size(), before + 1);
    EXPECT_TRUE(hasLog("Test iPhone: live tunnel port 20102 discovered, relay open"));
    ProxyBridgeTestAccess::report(*bridge, 20102, generation);  // now covered
    EXPECT_EQ(bridge->relays().size(), before + 1);

    // A reported port that is busy here is not covered and is tried again on the next report.
    const int taken = bound(SOCK_DGRAM, kMac, 20104);
    ASSERT_GE(taken, 0);
    ProxyBridgeTestAccess::report(*bridge, 20104, generation);
    EXPECT_TRUE(runUntil([&] {
        return hasLog("Test iPhone: failed to open relay for discovered tunnel port 20104: Address already in use");
    }));
    EXPECT_FALSE(bridge->coveredPorts().contains(20104));
    EXPECT_EQ(bridge->relays().size(), before + 1);
    EXPECT_FALSE(hasLogContaining("20104 discovered, relay open"));
    const int tcpFree = bound(SOCK_STREAM, kMac, 20104);  // the TCP relay that did open was stopped
    EXPECT_GE(tcpFree, 0);
    ::close(tcpFree);
    ::close(taken);
    ProxyBridgeTestAccess::report(*bridge, 20104, generation);
    EXPECT_TRUE(bridge->coveredPorts().contains(20104));
    EXPECT_TRUE(hasLog("Test iPhone: live tunnel port 20104 discovered, relay open"));

    bridge->stop();
    ProxyBridgeTestAccess::report(*bridge, 20300, ProxyBridgeTestAccess::generation(*bridge));  // not active
    EXPECT_TRUE(bridge->relays().empty());
    EXPECT_TRUE(canBind(kMac, 20300));
}

}  // namespace
}  // namespace orvanta
