#pragma once

#include "app/AppCoordinator.h"
#include "bonjour/BonjourCapture.h"
#include "logging/AppLogStore.h"
#include "meshvpn/MeshVPNProvider.h"
#include "network/InterfaceMonitor.h"
#include "support/RecordingDesktopServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta {

// Reaches the coordinator's private handlers, as the components would call them.
struct AppCoordinatorTestAccess {
    // What the Wi-Fi monitor's handler does with a report from its queue.
    static void reportAddress(AppCoordinator& coordinator, const WiFiAddress& change) {
        coordinator.interfaceMonitor_->onChange(change);
    }
    static std::set<std::string> activeProxyHosts(AppCoordinator& coordinator);
    static void captureService(AppCoordinator& coordinator, const CapturedBonjourService& service);
};

namespace test {

// A provider whose listing the test scripts: devices, or an error to throw.
class ScriptedProvider final : public MeshVPNProvider {
public:
    explicit ScriptedProvider(MeshVPNProviderType type, bool installed = true) : type_(type), installed_(installed) {}

    MeshVPNProviderType type() const override { return type_; }
    std::string binaryPath() const override {
        std::lock_guard lock(mutex_);
        return path_;
    }
    void setBinaryPath(std::string path) override {
        std::lock_guard lock(mutex_);
        path_ = std::move(path);
    }
    bool isInstalled() const override {
        std::lock_guard lock(mutex_);
        return installed_;
    }
    std::vector<MeshVPNDevice> listDevices() override {
        std::lock_guard lock(mutex_);
        ++listings;
        if (failure) throw std::runtime_error(*failure);
        return devices;
    }
    void script(std::vector<MeshVPNDevice> next, std::optional<std::string> error = std::nullopt) {
        std::lock_guard lock(mutex_);
        devices = std::move(next);
        failure = std::move(error);
    }
    void setInstalled(bool installed) {
        std::lock_guard lock(mutex_);
        installed_ = installed;
    }
    int listingCount() const {
        std::lock_guard lock(mutex_);
        return listings;
    }

private:
    const MeshVPNProviderType type_;
    mutable std::mutex mutex_;
    bool installed_;
    std::string path_ = "/opt/provider/bin/tool";
    std::vector<MeshVPNDevice> devices;
    std::optional<std::string> failure;
    int listings = 0;
};

// The probe a bridge's start makes, scripted: answer, refuse, or hold the start in
// pairing until released. Records the ports probed.
class ScriptedProbe {
public:
    enum class Mode { answer, refuse, hold };

    void setMode(Mode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
        wake_.notify_all();
    }
    // "host:port" of every probe, and "scan host" of every scan, in order.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void setScanReport(RemotePairingScanReport report) {
        std::lock_guard lock(mutex_);
        scanReport_ = std::move(report);
    }

    RemotePairingProbeResult probe(const std::string& host, std::uint16_t port) {
        std::unique_lock lock(mutex_);
        calls_.push_back(host + ":" + std::to_string(port));
        // A held probe gives up after a while, so no worker outlives a failed test for long.
        wake_.wait_for(lock, std::chrono::seconds(20), [&] { return mode_ != Mode::hold; });
        return mode_ == Mode::answer ? RemotePairingProbeResult::speaksRemotePairing
                                     : RemotePairingProbeResult::refused;
    }
    RemotePairingScanReport scan(const std::string& host) {
        std::lock_guard lock(mutex_);
        calls_.push_back("scan " + host);
        return scanReport_;
    }

    ProxyBridgeProbes probes(const std::shared_ptr<ScriptedProbe>& self) {
        ProxyBridgeProbes result;
        result.tunnelState = [](const std::string&) { return std::optional<std::string>("unavailable"); };
        result.isHostPresent = [](const std::string&, double) { return false; };
        result.sleep = [](double) {};
        result.probe = [self](const std::string& host, std::uint16_t port, std::int64_t, double, double) {
            return self->probe(host, port);
        };
        result.scan = [self](const std::string& host, PortRange, std::int64_t, double, int, std::function<bool()>) {
            return self->scan(host);
        };
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Mode mode_ = Mode::refuse;
    std::vector<std::string> calls_;
    RemotePairingScanReport scanReport_;
};

// A coordinator on stand-in tools in a temporary folder, with a clock, a Wi-Fi address and
// probes the test sets. Unit tests leave the Wi-Fi monitor unstarted and report addresses
// themselves; net tests start the real one.
class CoordinatorTest : public MainQueueTest {
protected:
    void SetUp() override {
        MainQueueTest::SetUp();
        setProcessListing("");
        environment.set("ORVANTA_PS_LISTING", folder / "ps.txt");
        environment.set("ORVANTA_DNSSD_PROXY_RECORD", folder / "dns-sd");
        environment.set("ORVANTA_DNS_SD_ZONE_DIR", folder / "zone");
        std::filesystem::create_directories(folder / "zone");
        environment.set("ORVANTA_LOG_STREAM_RECORD", folder / "log-stream");
        environment.set("ORVANTA_XCRUN_FIXTURE", fixturePath("bridge/devicectl-unavailable.json"));
    }

    void TearDown() override {
        probe->setMode(ScriptedProbe::Mode::refuse);  // lets held starts end
        coordinator.reset();
        MainQueueTest::TearDown();
    }

    AppCoordinator::Dependencies dependencies() {
        AppCoordinator::Dependencies d;
        d.applicationFolder = folder.path() / "app";
        d.tools.dnsSd = toolPath("dns-sd");
        d.tools.log = toolPath("log-stream");
        d.tools.ps = toolPath("ps-listing");
        d.tools.xcrun = toolPath("xcrun");
        d.tools.zip = "/usr/bin/zip";
        d.desktop = desktop;
        d.sendTerminate = [signalled = signalled](pid_t pid) { signalled->push_back(pid); };
        d.wifiAddress = [interfaceName = interfaceName, address = address] {
            return WiFiAddress{*interfaceName, *address};
        };
        d.probes = probe->probes(probe);
        d.providers = providers;
        d.clock = [now = now] { return *now; };
        d.staleCheckInterval = std::chrono::milliseconds(20);
        d.startInterfaceMonitor = [](InterfaceMonitor&) {};
        d.operatingSystemVersion = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); };
        d.computerName = [] { return std::optional<std::string>("build-box"); };
        d.temporaryFolder = folder.path() / "tmp";
        d.supportMailbox = "support@example.org";
        std::filesystem::create_directories(d.temporaryFolder);
        return d;
    }

    // What the ps stand-in lists for the leftover clean-up.
    void setProcessListing(const std::string& listing) { std::ofstream(folder / "ps.txt") << listing; }

    void make() { make(dependencies()); }
    void make(AppCoordinator::Dependencies d) {
        coordinator = AppCoordinator::make(std::move(d));
        subscription = coordinator->subscribe([this] {
            ++publishes;
            for (const auto& profile : coordinator->profiles()) {
                auto& history = statusHistory[profile.id()];
                const BridgeStatus status = coordinator->status(profile.id());
                if (history.empty() || history.back() != status) history.push_back(status);
            }
        });
    }

    static DeviceProfile profile(const std::string& name = "Test iPhone", const std::string& provider = "manual") {
        DeviceProfile p = DeviceProfile::draft(name);
        p.bonjourName = name;
        p.bonjourHost = "Test-iPhone.local.";
        p.providerID = provider;
        p.providerIP = "198.51.100.7";
        p.remotePairingPort = 20000;
        p.tunnelPortRangeStart = 20100;
        p.tunnelPortRangeEnd = 20103;
        p.txtRecord = {{"ver", "20"}};
        return p;
    }

    const std::deque<std::string>& diagnostics() const { return coordinator->logs().diagnosticLines(); }
    const std::deque<std::string>& userLines() const { return coordinator->logs().userLines(); }

    // Diagnostic lines without their time stamps ("yyyy-MM-dd HH:mm:ss.SSS  "), in order.
    std::vector<std::string> diagnosticTexts() const {
        std::vector<std::string> texts;
        for (const auto& line : diagnostics()) texts.push_back(line.size() > 25 ? line.substr(25) : line);
        return texts;
    }
    bool hasDiagnostic(const std::string& text) const {
        const auto texts = diagnosticTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::size_t countDiagnostic(const std::string& text) const {
        const auto texts = diagnosticTexts();
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    }
    bool hasUserLine(const std::string& text) const {
        return std::find(userLines().begin(), userLines().end(), text) != userLines().end();
    }
    // Diagnostic texts logged after the mark.
    std::vector<std::string> diagnosticsSince(std::size_t mark) const {
        const auto texts = diagnosticTexts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(std::min(mark, texts.size())), texts.end()};
    }

    BridgeStatus status(const DeviceProfile& p) const { return coordinator->status(p.id()); }
    bool settleStatus(const DeviceProfile& p, const BridgeStatus& wanted,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return runUntil([&] { return status(p) == wanted; }, timeout);
    }
    bool waitForProbeCalls(std::size_t count) {
        return runUntil([&] { return probe->calls().size() >= count; });
    }

    ScopedEnvironment environment;
    TemporaryDirectory folder;
    std::shared_ptr<RecordingDesktopServices> desktop = std::make_shared<RecordingDesktopServices>();
    std::shared_ptr<std::vector<pid_t>> signalled = std::make_shared<std::vector<pid_t>>();
    std::shared_ptr<std::optional<std::string>> interfaceName = std::make_shared<std::optional<std::string>>("en0");
    std::shared_ptr<std::optional<std::string>> address = std::make_shared<std::optional<std::string>>("192.0.2.10");
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>();
    std::map<std::string, std::shared_ptr<MeshVPNProvider>> providers;
    std::shared_ptr<std::chrono::system_clock::time_point> now =
        std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::from_time_t(1'750'000'000));

    std::shared_ptr<AppCoordinator> coordinator;
    Subscription subscription;
    int publishes = 0;
    std::map<std::string, std::vector<BridgeStatus>> statusHistory;
};

}  // namespace test

inline std::set<std::string> AppCoordinatorTestAccess::activeProxyHosts(AppCoordinator& coordinator) {
    return coordinator.bonjourCapture_->activeProxyHosts();
}

inline void AppCoordinatorTestAccess::captureService(AppCoordinator& coordinator,
                                                     const CapturedBonjourService& service) {
    coordinator.bonjourCapture_->onServiceUpdated(service);
}

}  // namespace orvanta
