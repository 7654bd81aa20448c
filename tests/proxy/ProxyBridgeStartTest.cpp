#include "proxy/ProxyBridge.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using R = RemotePairingProbeResult;

// A thread-safe record of what the bridge reported.
struct Recorder {
    std::vector<ProxyBridgeState> states;   // main queue only
    std::vector<std::uint16_t> discovered;  // main queue only
    std::mutex mutex;
    std::vector<std::string> logs;

    void attach(ProxyBridge& bridge) {
        bridge.onStateChanged = [this](const ProxyBridgeState& state) { states.push_back(state); };
        bridge.onDiscoveredPort = [this](std::uint16_t port) { discovered.push_back(port); };
        bridge.onLog = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logs.push_back(line);
        };
    }
    std::vector<std::string> logLines() {
        std::lock_guard lock(mutex);
        return logs;
    }
};

// A latch a seam waits on until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

DeviceProfile testProfile() {
    DeviceProfile profile = DeviceProfile::draft("Test iPhone");
    profile.bonjourName = "Test iPhone";
    profile.bonjourHost = "Test-iPhone.local.";
    profile.providerID = "manual";
    profile.providerIP = "100.90.1.2";
    profile.remotePairingPort = 49200;
    return profile;
}

ToolPaths standInTools() {
    ToolPaths tools;
    tools.dnsSd = test::toolPath("bridge-dns-sd");
    tools.log = test::toolPath("bridge-log");
    tools.ps = test::toolPath("bridge-ps");
    tools.xcrun = test::toolPath("bridge-xcrun");
    return tools;
}

// Seams for a phone that has left: devicectl says "unavailable"; the probe gives `stored`.
ProxyBridgeProbes remotePhone(R stored) {
    ProxyBridgeProbes probes;
    probes.tunnelState = [](const std::string&) { return std::optional<std::string>("unavailable"); };
    probes.isHostPresent = [](const std::string&, double) { return false; };
    probes.sleep = [](double) {};
    probes.probe = [stored](const std::string&, std::uint16_t, std::int64_t, double, double) { return stored; };
    probes.scan = [](const std::string&, PortRange, std::int64_t, double, int, std::function<bool()>) {
        return RemotePairingScanReport{};
    };
    return probes;
}

class ProxyBridgeStartTest : public test::MainQueueTest {
protected:
    std::shared_ptr<ProxyBridge> makeBridge(ProxyBridgeProbes probes, WiFiAddress local = {"en0", "127.0.0.1"},
                                            DeviceProfile profile = testProfile()) {
        auto bridge = std::make_shared<ProxyBridge>(
            std::move(profile), [local] { return local; }, standInTools(), std::move(probes));
        recorder.attach(*bridge);
        return bridge;
    }

    bool hasLog(const std::string& line) {
        for (const auto& logged : recorder.logLines())
            if (logged == line) return true;
        return false;
    }

    Recorder recorder;
};

TEST_F(ProxyBridgeStartTest, WithoutLocalAddressFailsAtOnceWithoutBackgroundWork) {
    std::atomic<int> lookups{0};
    ProxyBridgeProbes probes = remotePhone(R::refused);
    probes.tunnelState = [&](const std::string&) {
        ++lookups;
        return std::optional<std::string>("unavailable");
    };
    auto bridge = makeBridge(probes, {"wlp2s0", std::nullopt});

    bridge->start(true);
    const std::vector<ProxyBridgeState> once{ProxyBridgeState::pairing(),
                                             ProxyBridgeState::error("Could not read local IP (wlp2s0)")};
    EXPECT_EQ(recorder.states, once);  // before start() returned

    // Restarting a bridge that is not idle reports idle first; an idle one only pairing.
    bridge->start(true);
    std::vector<ProxyBridgeState> twice = once;
    twice.push_back(ProxyBridgeState::idle());
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(recorder.states, twice);
    runFor(50ms);
    EXPECT_EQ(lookups, 0);
    bridge->stop();
    EXPECT_EQ(recorder.states.back(), ProxyBridgeState::idle());
}

struct UnreachableCase {
    const char* name;
    R probe;
    std::string reason;
    std::string text;  // the error, as the user's wording recognises it
};
void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }

class ProxyBridgeUnreachableTest : public ProxyBridgeStartTest,
                                   public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(ProxyBridgeUnreachableTest, StalePortWithoutScanFailsWithItsText) {
    const UnreachableCase& c = GetParam();
    std::atomic<int> scans{0};
    ProxyBridgeProbes probes = remotePhone(c.probe);
    std::mutex mutex;
    std::vector<std::string> probed;
    probes.probe = [&, result = c.probe](const std::string& host, std::uint16_t port, std::int64_t version,
                                         double connectTimeout, double replyTimeout) {
        std::lock_guard lock(mutex);
        probed.push_back(host + ":" + std::to_string(port) + " v" + std::to_string(version) + " " +
                         std::to_string(connectTimeout) + "/" + std::to_string(replyTimeout));
        return result;
    };
    probes.scan = [&](const std::string&, PortRange, std::int64_t, double, int, std::function<bool()>) {
        ++scans;
        return RemotePairingScanReport{};
    };
    DeviceProfile profile = testProfile();
    profile.txtRecord = {{"ver", "20"}};
    auto bridge = makeBridge(probes, {"en0", "127.0.0.1"}, profile);

    bridge->start(false);
    ASSERT_TRUE(runUntil([&] { return recorder.states.size() == 2; }));
    EXPECT_EQ(recorder.states[0], ProxyBridgeState::pairing());
    EXPECT_EQ(recorder.states[1], ProxyBridgeState::error(c.text));
    EXPECT_EQ(probed, std::vector<std::string>{"100.90.1.2:49200 v20 3.000000/3.000000"});
    EXPECT_EQ(scans, 0);
    EXPECT_TRUE(hasLog("Test iPhone: 100.90.1.2:49200 did not respond to RemotePairing (" + c.reason + ")."));
    bridge->stop();
}

INSTANTIATE_TEST_SUITE_P(
    Probes, ProxyBridgeUnreachableTest,
    ::testing::Values(UnreachableCase{"refused", R::refused, "connection refused, port closed",
                                      "100.90.1.2:49200 refused the connection \u2014 the device's RemotePairing "
                                      "port may have changed. Use 'Scan port' to find the current port."},
                      UnreachableCase{"noResponse", R::noResponse, "no response",
                                      "100.90.1.2:49200 is not responding \u2014 confirm Manual IP is connected "
                                      "on the iPhone."},
                      UnreachableCase{"openButSilent", R::openButSilent,
                                      "port open but not speaking RemotePairing protocol",
                                      "100.90.1.2:49200 is open but not speaking the RemotePairing protocol "
                                      "(this port is likely Manual IP's own service). Use 'Scan port' to find "
                                      "the correct port."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyBridgeStartTest, StillLiveHostFailsWithTheGateDetail) {
    ProxyBridgeProbes probes = remotePhone(R::speaksRemotePairing);
    probes.tunnelState = [](const std::string&) { return std::optional<std::string>("connected"); };
    auto bridge = makeBridge(probes);
    bridge->start(true);
    ASSERT_TRUE(runUntil([&] { return recorder.states.size() == 2; }));
    EXPECT_EQ(recorder.states[1],
              ProxyBridgeState::error("'Test-iPhone.local.' is still live on the local network [devicectl "
                                      "tunnelState=connected] \u2014 bridge not started before the device is actually "
                                      "remote (risk of conflict)."));
    bridge->stop();
}

TEST_F(ProxyBridgeStartTest, StopDuringTheGateSleepDropsThatStart) {
    Gate sleeping;
    Gate wake;
    std::atomic<bool> probed{false};
    ProxyBridgeProbes probes = remotePhone(R::refused);
    probes.tunnelState = [](const std::string&) { return std::optional<std::string>(); };
    std::atomic<int> presence{0};
    probes.isHostPresent = [&](const std::string&, double) { return presence++ == 0; };  // gone after one sleep
    probes.sleep = [&](double) {
        sleeping.open();
        wake.wait();
    };
    probes.probe = [&](const std::string&, std::uint16_t, std::int64_t, double, double) {
        probed = true;
        return R::refused;
    };
    auto bridge = makeBridge(probes);
    bridge->start(false);
    sleeping.wait();
    bridge->stop();
    wake.open();
    // The gate runs on to its end, and its result is dropped.
    ASSERT_TRUE(runUntil([&] { return probed.load(); }));
    runFor(200ms);
    const std::vector<ProxyBridgeState> expected{ProxyBridgeState::pairing(), ProxyBridgeState::idle()};
    EXPECT_EQ(recorder.states, expected);
}

struct ScanTailCase {
    const char* name;
    std::vector<std::uint16_t> openButSilent;
    std::string tail;
};
void PrintTo(const ScanTailCase& c, std::ostream* os) { *os << c.name; }

class ProxyBridgeScanTailTest : public ProxyBridgeStartTest, public ::testing::WithParamInterface<ScanTailCase> {};

TEST_P(ProxyBridgeScanTailTest, FailedScanNamesWhatItFound) {
    const ScanTailCase& c = GetParam();
    ProxyBridgeProbes probes = remotePhone(R::noResponse);
    std::atomic<bool> continued{false};
    probes.scan = [&](const std::string& host, PortRange range, std::int64_t version, double timeout, int concurrency,
                      std::function<bool()> shouldContinue) {
        EXPECT_EQ(host, "100.90.1.2");
        EXPECT_EQ(range, (PortRange{49152, 65535}));
        EXPECT_EQ(version, 19);
        EXPECT_DOUBLE_EQ(timeout, 2.0);
        EXPECT_EQ(concurrency, 96);
        continued = shouldContinue();
        return RemotePairingScanReport{std::nullopt, c.openButSilent};
    };
    auto bridge = makeBridge(probes);
    bridge->start(true);
    ASSERT_TRUE(runUntil([&] { return recorder.states.size() == 2; }));
    EXPECT_TRUE(continued);
    EXPECT_EQ(recorder.states[1].errorText(),
              "No RemotePairing service found on 100.90.1.2 (scanned 49152-65535). " + c.tail);
    EXPECT_TRUE(hasLog("Test iPhone: scanning device's current RemotePairing port (49152-65535)\u2026"));
    EXPECT_TRUE(recorder.discovered.empty());
    bridge->stop();
}

const std::string kHealthyEnd =
    ") \u2014 so the problem isn't the network, the iPhone isn't exposing remotepairingd on the Manual IP interface. "
    "On the iPhone, check Settings > Developer > Wireless Debugging and confirm Manual IP allows incoming connections.";

INSTANTIATE_TEST_SUITE_P(
    Tails, ProxyBridgeScanTailTest,
    ::testing::Values(
        ScanTailCase{"noOpenPorts",
                     {},
                     "None of the device's ports responded \u2014 confirm Manual IP is connected on the iPhone."},
        ScanTailCase{"twoOpenPorts",
                     {50001, 61000},
                     "The Manual IP connection is healthy (open ports that don't speak the protocol: 50001, 61000" +
                         kHealthyEnd},
        ScanTailCase{"eightOpenPortsListSix",
                     {49152, 49153, 49160, 50000, 50001, 52000, 60000, 65535},
                     "The Manual IP connection is healthy (open ports that don't speak the protocol: 49152, 49153, "
                     "49160, 50000, 50001, 52000" +
                         kHealthyEnd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyBridgeStartTest, UserScanEndsTheStartScan) {
    Gate startScanRunning;
    ProxyBridgeProbes probes = remotePhone(R::refused);
    probes.probe = [](const std::string&, std::uint16_t, std::int64_t, double timeout, double) {
        // The start probes with 3 s and finds the port stale; the user's probe (2 s) finds it answering.
        return timeout == 2.0 ? R::speaksRemotePairing : R::refused;
    };
    probes.scan = [&](const std::string&, PortRange, std::int64_t, double, int, std::function<bool()> shouldContinue) {
        startScanRunning.open();
        while (shouldContinue()) std::this_thread::sleep_for(1ms);
        return RemotePairingScanReport{std::nullopt, {49300}};
    };
    auto bridge = makeBridge(probes);
    bridge->start(true);
    startScanRunning.wait();

    std::optional<RemotePairingScanReport> userReport;
    bridge->discoverDevicePort([&](const RemotePairingScanReport& report) { userReport = report; });
    ASSERT_TRUE(runUntil([&] { return userReport && recorder.states.size() == 2; }));
    EXPECT_EQ(*userReport, (RemotePairingScanReport{49200, {}}));
    EXPECT_EQ(recorder.discovered, std::vector<std::uint16_t>{49200});  // also when it is the stored port
    EXPECT_EQ(recorder.states[1].errorText(),
              "No RemotePairing service found on 100.90.1.2 (scanned 49152-65535). The Manual IP connection is healthy "
              "(open ports that don't speak the protocol: 49300" +
                  kHealthyEnd);
    EXPECT_TRUE(hasLog("Test iPhone: port scan started (100.90.1.2)"));
    bridge->stop();
}

TEST_F(ProxyBridgeStartTest, UserScanCompletesAfterTheBridgeIsDropped) {
    Gate scanning;
    Gate finishScan;
    ProxyBridgeProbes probes = remotePhone(R::refused);
    std::atomic<bool> stillWanted{true};
    probes.scan = [&](const std::string&, PortRange, std::int64_t, double, int, std::function<bool()> shouldContinue) {
        scanning.open();
        finishScan.wait();
        stillWanted = shouldContinue();
        return RemotePairingScanReport{49999, {}};
    };
    auto bridge = makeBridge(probes);
    std::optional<RemotePairingScanReport> report;
    bridge->discoverDevicePort([&](const RemotePairingScanReport& found) { report = found; });
    scanning.wait();
    bridge.reset();
    finishScan.open();
    ASSERT_TRUE(runUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->remotePairingPort, 49999);
    EXPECT_FALSE(stillWanted);
    EXPECT_TRUE(recorder.discovered.empty());
}

TEST(ProxyBridgeWireProtocolVersion, ReadsTheTxtVersion) {
    const std::vector<std::pair<std::optional<std::string>, std::int64_t>> cases{
        {"20", 20},
        {"+7", 7},
        {"-3", -3},
        {"0", 0},
        {std::nullopt, 19},
        {"", 19},
        {"abc", 19},
        {"2.0", 19},
        {" 20", 19},
        {"+", 19},
        {"+-5", 19},
        {"99999999999999999999", 19},
        {"9223372036854775807", 9223372036854775807}};
    for (const auto& [value, expected] : cases) {
        std::map<std::string, std::string> txt{{"other", "1"}};
        if (value) txt["ver"] = *value;
        EXPECT_EQ(ProxyBridge::wireProtocolVersion(txt), expected) << (value ? *value : "(missing)");
    }
}

}  // namespace
}  // namespace orvanta
