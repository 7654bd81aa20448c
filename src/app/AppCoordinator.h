#pragma once

#include "app/AppCoordinatorInterface.h"
#include "app/BridgeRegistry.h"
#include "bonjour/DNSServiceProxy.h"
#include "network/WiFiAddress.h"
#include "platform/ChangePublisher.h"
#include "platform/DesktopServices.h"
#include "platform/ToolPaths.h"
#include "proxy/ProxyBridgeProbes.h"
#include "proxy/ProxyBridgeState.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvanta {

class BonjourCapture;
class DeviceCtlLister;
class DeviceProfileStore;
class InterfaceMonitor;
class MeshVPNProvider;
class ProxyBridge;
struct RemotePairingScanReport;

// Owns every device profile, captured service, provider and bridge, and publishes their
// state to the views. One per process, on the main queue; made with make() (handlers
// given to components hold it weakly) and never torn down by the app: quitting leaves
// bridges and their registrations running.
//
// Every handler given to a component posts its work to the main queue and locks the
// coordinator only there. State changes are published by a task posted to the main queue,
// at most one per turn, so a subscriber never runs inside an operation.
class AppCoordinator final : public AppCoordinatorInterface, public std::enable_shared_from_this<AppCoordinator> {
    struct Token {};

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // This machine's Wi-Fi interface and its IPv4 address now.
    using AddressLookup = std::function<WiFiAddress()>;

    // Everything a test must control. Empty members take the real thing.
    struct Dependencies {
        // devices.json and diagnostics.log; the application's folder when empty.
        std::filesystem::path applicationFolder;
        ToolPaths tools;
        // Mail composer and file viewer for sending diagnostics.
        std::shared_ptr<DesktopServices> desktop;
        // Signals the leftover proxy registrations found at construction; SIGTERM when empty.
        DNSServiceProxy::SignalSender sendTerminate;
        // InterfaceMonitor::currentWiFiAddress() when empty.
        AddressLookup wifiAddress;
        // Handed to every bridge.
        ProxyBridgeProbes probes;
        // One instance per provider id; only these exist (the production form makes one of
        // every registered type).
        std::map<std::string, std::shared_ptr<MeshVPNProvider>> providers;
        Clock clock;
        // The period of the stale-service check.
        std::chrono::milliseconds staleCheckInterval{5000};
        // Starts the Wi-Fi monitor; InterfaceMonitor::start() when empty.
        std::function<void(InterfaceMonitor&)> startInterfaceMonitor;
        // The diagnostics texts' system facts; the platform's when empty.
        std::function<std::string()> operatingSystemVersion;
        std::function<std::optional<std::string>()> computerName;
        // Where the diagnostics archive is made; the system's temporary folder when empty.
        std::filesystem::path temporaryFolder;
        // The support mailbox; the build's setting when empty.
        std::string supportMailbox;
    };

    // The application's coordinator: real tools, folder, address look-up, clock and providers.
    static std::shared_ptr<AppCoordinator> make(std::shared_ptr<DesktopServices> desktop);
    static std::shared_ptr<AppCoordinator> make(Dependencies dependencies);

    AppCoordinator(Token, Dependencies dependencies);
    // Stops what it started (only tests get here; the app ends without destructors).
    ~AppCoordinator() override;
    AppCoordinator(const AppCoordinator&) = delete;
    AppCoordinator& operator=(const AppCoordinator&) = delete;

    // Published state.
    const std::vector<CapturedBonjourService>& capturedServices() const override { return capturedServices_; }
    const std::vector<MeshVPNProviderType>& installedProviders() const override { return installedProviders_; }
    const std::map<std::string, std::vector<MeshVPNDevice>>& devicesByProviderID() const override {
        return devicesByProviderID_;
    }
    const std::map<std::string, std::string>& lastErrorByProviderID() const override { return lastErrorByProviderID_; }
    const std::vector<DeviceProfile>& profiles() const override { return profiles_; }
    const std::map<std::string, BridgeStatus>& statusByProfileID() const override { return statusByProfileID_; }
    AppLogStore& logs() override { return *logs_; }

    [[nodiscard]] Subscription subscribe(std::function<void()> onChange) override;

    // Profiles.
    void saveProfile(const DeviceProfile& profile, bool announce) override;
    void deleteProfile(const DeviceProfile& profile) override;

    // Bridges.
    void startBridge(const DeviceProfile& profile, bool scanIfPortStale) override;
    void stopBridge(const DeviceProfile& profile) override;
    void restorePersistedBridges() override;
    void diagnose(const DeviceProfile& profile) override;

    // Discovery, device names and providers.
    void startDiscovery() override;
    void refreshDeviceNames() override;
    void refreshInstalledProviders();
    void refreshDevices(const std::string& providerID) override;
    void refreshAllInstalledProviders() override;
    void setBinaryPath(const std::string& path, const std::string& providerID) override;
    std::optional<std::string> binaryPath(const std::string& providerID) const override;

    // Diagnostics.
    std::optional<std::string> sendDiagnosticsToSupport() override;

private:
    friend struct AppCoordinatorTestAccess;

    // The capture's query reads this from its own queue; it holds no coordinator.
    struct ActiveProxyHosts {
        std::mutex mutex;
        std::set<std::string> hosts;
    };

    // Sightings from the capture's queue that the main queue has not applied yet: the
    // newest per host, as applying them would leave it. One task on the main queue at a
    // time takes them all, so a flood costs one pass over the published list per turn.
    struct PendingSightings {
        std::mutex mutex;
        std::map<std::string, CapturedBonjourService> byHost;
        bool posted = false;
    };

    void init();
    void publish();
    void diagnostic(const std::string& line);
    void user(const std::string& line);

    // Profiles.
    // saveProfile() once the caller knows whether the id was stored.
    void store(const DeviceProfile& profile, bool announce, bool existed);
    void setBridgeEnabled(bool enabled, std::optional<DeviceProfile> stored);
    void updateRemotePairingPort(std::uint16_t port, const DeviceProfile& profile);
    void reloadProfiles();
    std::optional<DeviceProfile> storedProfile(const std::string& id) const;

    // Bridges.
    std::shared_ptr<ProxyBridge> makeBridge(const DeviceProfile& profile, bool reportsState);
    void teardownBridge(const std::string& profileID, bool announceClose, const std::optional<std::string>& name);
    void handleBridgeState(const ProxyBridgeState& state, const DeviceProfile& profile,
                           const std::weak_ptr<ProxyBridge>& reporter);
    void handleAddressChange(const WiFiAddress& change);
    void reportScan(const RemotePairingScanReport& report, const DeviceProfile& profile);
    void refreshActiveProxyHosts();
    void setStatus(const std::string& profileID, BridgeStatus status);

    // Discovery (AppCoordinatorDiscovery.cpp).
    static void queueSighting(const std::weak_ptr<AppCoordinator>& weak, PendingSightings& pending,
                              const CapturedBonjourService& service);
    void applyPendingSightings();
    bool upsertCapturedService(CapturedBonjourService service);
    void pruneStaleCapturedServices(double staleAfterSeconds);
    void applyResolvedNames(const std::map<std::string, std::string>& names);
    void applyDevices(const std::vector<MeshVPNDevice>& devices, const std::string& providerID);
    void applyListingError(const std::string& message, const std::string& providerID);
    void scheduleStaleCheck(std::uint64_t generation);
    void publishCapturedServices();
    static std::string providerName(const std::string& providerID);

    // Diagnostics (AppCoordinatorDiagnostics.cpp).
    std::string diagnosticsHeader() const;
    std::string supportEmailBody() const;

    Dependencies dependencies_;
    BridgeRegistry bridges_;

    // Published.
    std::vector<CapturedBonjourService> capturedServices_;
    std::vector<MeshVPNProviderType> installedProviders_;
    std::map<std::string, std::vector<MeshVPNDevice>> devicesByProviderID_;
    std::map<std::string, std::string> lastErrorByProviderID_;
    std::vector<DeviceProfile> profiles_;
    std::map<std::string, BridgeStatus> statusByProfileID_;

    std::map<std::string, CapturedBonjourService> capturedServicesByHost_;
    std::map<std::string, std::shared_ptr<MeshVPNProvider>> providersByID_;
    std::shared_ptr<AppLogStore> logs_;
    std::shared_ptr<BonjourCapture> bonjourCapture_;
    std::unique_ptr<DeviceProfileStore> profileStore_;
    std::shared_ptr<InterfaceMonitor> interfaceMonitor_;
    std::shared_ptr<DeviceCtlLister> deviceCtlLister_;
    std::map<std::string, std::string> resolvedNamesByUDID_;
    // Counts startDiscovery(): a tick of an earlier timer finds a newer number and ends.
    std::uint64_t staleCheckGeneration_ = 0;
    Subscription logSubscription_;
    const std::shared_ptr<ActiveProxyHosts> activeProxyHosts_ = std::make_shared<ActiveProxyHosts>();
    const std::shared_ptr<PendingSightings> pendingSightings_ = std::make_shared<PendingSightings>();
    bool restored_ = false;

    ChangePublisher changes_;
    bool publishPending_ = false;
};

}  // namespace orvanta
