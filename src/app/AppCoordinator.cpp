#include "app/AppCoordinator.h"

#include "app/UpdateChecker.h"
#include "app/UserFacingConnectionError.h"
#include "bonjour/BonjourCapture.h"
#include "devicectl/DeviceCtlLister.h"
#include "logging/AppLogStore.h"
#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "network/InterfaceMonitor.h"
#include "network/RemotePairingScanReport.h"
#include "persistence/DeviceProfileStore.h"
#include "platform/AppPaths.h"
#include "platform/MainQueue.h"
#include "platform/UnicodeCase.h"
#include "proxy/ProxyBridge.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace orvanta {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

constexpr std::size_t maxListedOpenPorts = 6;

AppCoordinator::Dependencies withDefaults(AppCoordinator::Dependencies dependencies) {
    if (dependencies.applicationFolder.empty()) dependencies.applicationFolder = AppPaths::applicationDirectory();
    if (!dependencies.clock) dependencies.clock = [] { return std::chrono::system_clock::now(); };
    if (!dependencies.wifiAddress) dependencies.wifiAddress = &InterfaceMonitor::currentWiFiAddress;
    return dependencies;
}

}  // namespace

std::shared_ptr<AppCoordinator> AppCoordinator::make(std::shared_ptr<DesktopServices> desktop) {
    Dependencies dependencies;
    dependencies.desktop = std::move(desktop);
    for (const MeshVPNProviderType& type : MeshVPNProviderRegistry::all()) {
        // No path: each provider looks for its tool in its default locations.
        dependencies.providers[std::string(type.id)] = type.create();
    }
    return make(std::move(dependencies));
}

std::shared_ptr<AppCoordinator> AppCoordinator::make(Dependencies dependencies) {
    auto coordinator = std::make_shared<AppCoordinator>(Token{}, std::move(dependencies));
    coordinator->init();  // hands out weak pointers, so only once the shared owner exists
    return coordinator;
}

AppCoordinator::AppCoordinator(Token, Dependencies dependencies)
    : dependencies_(withDefaults(std::move(dependencies))),
      // Called only from the registry's operations, which run inside this coordinator's.
      bridges_([this](const DeviceProfile& profile, bool reportsState) { return makeBridge(profile, reportsState); },
               dependencies_.wifiAddress) {}

AppCoordinator::~AppCoordinator() {
    {
        std::lock_guard lock(activeProxyHosts_->mutex);
        activeProxyHosts_->hosts.clear();
    }
    bridges_.stopAll();
    if (bonjourCapture_) bonjourCapture_->stop();
}

void AppCoordinator::init() {
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();

    AppLogStore::Options logOptions;
    logOptions.folder = dependencies_.applicationFolder;
    logOptions.clock = dependencies_.clock;
    logOptions.desktop = dependencies_.desktop;
    logOptions.zipTool = dependencies_.tools.zip;
    logOptions.temporaryFolder = dependencies_.temporaryFolder;
    logOptions.supportMailbox = dependencies_.supportMailbox;
    logs_ = std::make_shared<AppLogStore>(std::move(logOptions));

    bonjourCapture_ = std::make_shared<BonjourCapture>(dependencies_.tools);
    profileStore_ = std::make_unique<DeviceProfileStore>(dependencies_.applicationFolder, dependencies_.clock);
    // Called on this thread after the store's file work.
    profileStore_->onDiagnostic = [weak](const std::string& line) {
        if (const auto self = weak.lock()) self->diagnostic(line);
    };
    interfaceMonitor_ = std::make_shared<InterfaceMonitor>(InterfaceMonitor::InterfaceType::wifi);
    deviceCtlLister_ = std::make_shared<DeviceCtlLister>(dependencies_.tools);

    profiles_ = profileStore_->load();  // waits for the store's queue

    providersByID_ = dependencies_.providers;
    refreshInstalledProviders();

    diagnostic("Orvanta started \u2014 version " + UpdateChecker::currentVersion());

    // The log store posts its own notifications; each becomes one of ours.
    logSubscription_ = logs_->subscribe([weak] {
        if (const auto self = weak.lock()) self->publish();
    });

    auto logHandler = [weak](const std::string& line) {
        MainQueue::post([weak, line] {
            if (const auto self = weak.lock()) self->diagnostic(line);
        });
    };
    bonjourCapture_->onServiceUpdated = [weak, pending = pendingSightings_](const CapturedBonjourService& service) {
        queueSighting(weak, *pending, service);
    };
    bonjourCapture_->onLog = logHandler;
    bonjourCapture_->activeProxyHosts = [hosts = activeProxyHosts_] {
        std::lock_guard lock(hosts->mutex);
        return hosts->hosts;
    };

    // Waits for ps; the line it reports is posted, so it is written after construction.
    DNSServiceProxy::killAllOrphanedProxyProcesses(logHandler, dependencies_.tools, dependencies_.sendTerminate);

    interfaceMonitor_->onChange = [weak](const WiFiAddress& change) {
        MainQueue::post([weak, change] {
            if (const auto self = weak.lock()) self->handleAddressChange(change);
        });
    };
    try {
        if (dependencies_.startInterfaceMonitor) {
            dependencies_.startInterfaceMonitor(*interfaceMonitor_);
        } else {
            interfaceMonitor_->start();
        }
    } catch (const std::exception& error) {
        diagnostic("Wi-Fi address (" + dependencies_.wifiAddress().interfaceLabel() +
                   ") cannot be followed: " + error.what() + " \u2014 bridges will not restart when it changes");
    }
}

Subscription AppCoordinator::subscribe(std::function<void()> onChange) {
    return changes_.subscribe(std::move(onChange));
}

void AppCoordinator::publish() {
    if (publishPending_) return;
    publishPending_ = true;
    MainQueue::post([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->publishPending_ = false;
        self->changes_.notify();
    });
}

void AppCoordinator::diagnostic(const std::string& line) { logs_->diagnostic(line); }

void AppCoordinator::user(const std::string& line) { logs_->user(line); }

// Profiles. Each operation looks its stored profile up once and hands it down.

void AppCoordinator::reloadProfiles() {
    profiles_ = profileStore_->load();
    publish();
    refreshActiveProxyHosts();
}

std::optional<DeviceProfile> AppCoordinator::storedProfile(const std::string& id) const {
    for (const DeviceProfile& stored : profiles_) {
        if (stored.id() == id) return stored;
    }
    return std::nullopt;
}

void AppCoordinator::saveProfile(const DeviceProfile& profile, bool announce) {
    store(profile, announce, storedProfile(profile.id()).has_value());
}

void AppCoordinator::store(const DeviceProfile& profile, bool announce, bool existed) {
    const std::optional<std::string> failure = profileStore_->upsert(profile);
    // Also after a failed write: the views then show what is stored, not what was asked.
    reloadProfiles();

    const char* verb = !announce ? "persisted" : existed ? "updated" : "added";
    diagnostic(std::string("Profile ") + verb + ": \"" + profile.displayName + "\" id=" + profile.id() +
               " host=" + profile.bonjourHost + " provider=" + profile.providerDisplayName() +
               " ip=" + profile.providerIP + " port=" + std::to_string(profile.remotePairingPort) + " range=" +
               std::to_string(profile.tunnelPortRangeStart) + "-" + std::to_string(profile.tunnelPortRangeEnd) +
               " bridgeEnabled=" + (profile.bridgeEnabled.value_or(false) ? "true" : "false"));
    if (!announce) return;
    if (failure) {
        user("Device \"" + profile.displayName + "\" could not be saved: " + *failure + ".");
    } else {
        user("Device \"" + profile.displayName + "\" " + (existed ? "updated." : "added."));
    }
}

void AppCoordinator::deleteProfile(const DeviceProfile& profile) {
    teardownBridge(profile.id(), true, profile.displayName);
    setBridgeEnabled(false, storedProfile(profile.id()));
    profileStore_->remove(profile.id());
    reloadProfiles();
    diagnostic("Profile removed: \"" + profile.displayName + "\" id=" + profile.id());
}

// Saves the stored profile with the flag, and every other field as stored.
void AppCoordinator::setBridgeEnabled(bool enabled, std::optional<DeviceProfile> stored) {
    if (!stored || stored->bridgeEnabled.value_or(false) == enabled) return;
    stored->bridgeEnabled = enabled;
    store(*stored, false, true);
}

// From a bridge's discovered-port handler, with the bridge's copy of the profile.
void AppCoordinator::updateRemotePairingPort(std::uint16_t port, const DeviceProfile& profile) {
    std::optional<DeviceProfile> stored = storedProfile(profile.id());
    if (!stored || stored->remotePairingPort == port) return;
    diagnostic(profile.displayName + ": RemotePairing port updated " + std::to_string(stored->remotePairingPort) +
               " \u2192 " + std::to_string(port));
    stored->remotePairingPort = port;
    store(*stored, true, true);
}

// Bridges.

// Every handler holds the coordinator weakly and does its work in a task on the main
// queue, so reports reach the coordinator after the operation that caused them returned.
std::shared_ptr<ProxyBridge> AppCoordinator::makeBridge(const DeviceProfile& profile, bool reportsState) {
    auto bridge =
        std::make_shared<ProxyBridge>(profile, dependencies_.wifiAddress, dependencies_.tools, dependencies_.probes);
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    if (reportsState) {
        bridge->onStateChanged = [weak, reporter = std::weak_ptr<ProxyBridge>(bridge),
                                  profile](const ProxyBridgeState& state) {
            MainQueue::post([weak, reporter, profile, state] {
                if (const auto self = weak.lock()) self->handleBridgeState(state, profile, reporter);
            });
        };
    }
    bridge->onLog = [weak](const std::string& line) {  // any thread
        MainQueue::post([weak, line] {
            if (const auto self = weak.lock()) self->diagnostic(line);
        });
    };
    bridge->onDiscoveredPort = [weak, profile](std::uint16_t port) {
        MainQueue::post([weak, profile, port] {
            if (const auto self = weak.lock()) self->updateRemotePairingPort(port, profile);
        });
    };
    return bridge;
}

void AppCoordinator::startBridge(const DeviceProfile& profile, bool scanIfPortStale) {
    const std::optional<DeviceProfile> stored = storedProfile(profile.id());
    teardownBridge(profile.id(), false, stored ? std::optional(stored->displayName) : std::nullopt);
    setBridgeEnabled(true, stored);
    user("Bridging to \"" + profile.displayName + "\"");
    const WiFiAddress local = dependencies_.wifiAddress();
    diagnostic("Starting bridge for \"" + profile.displayName + "\": provider=" + profile.providerDisplayName() +
               " ip=" + profile.providerIP + " port=" + std::to_string(profile.remotePairingPort) +
               " scanIfPortStale=" + flag(scanIfPortStale) + " localIP=" + local.address.value_or("none"));
    bridges_.start(profile, scanIfPortStale, local);
    refreshActiveProxyHosts();
}

void AppCoordinator::stopBridge(const DeviceProfile& profile) {
    teardownBridge(profile.id(), true, profile.displayName);
    setBridgeEnabled(false, storedProfile(profile.id()));
}

// name is the display name its lines give, resolved by the caller; with none it writes no line.
void AppCoordinator::teardownBridge(const std::string& profileID, bool announceClose,
                                    const std::optional<std::string>& name) {
    const auto status = statusByProfileID_.find(profileID);
    const bool hadStatus = status != statusByProfileID_.end() && status->second.kind() != BridgeStatus::Case::off;
    const bool wasHeld = bridges_.remove(profileID);  // waits for the registration's dns-sd to exit
    const bool wasRunning = hadStatus || wasHeld;
    setStatus(profileID, BridgeStatus::off());
    refreshActiveProxyHosts();

    if (!name) return;
    diagnostic("Bridge torn down for \"" + *name + "\" (announceClose=" + flag(announceClose) +
               ", wasRunning=" + flag(wasRunning) + ")");
    if (announceClose && wasRunning) user("Bridge is closed \"" + *name + "\"");
}

void AppCoordinator::restorePersistedBridges() {
    if (restored_) return;
    restored_ = true;
    // Each start saves the profile and reloads the list: walk the list as it was.
    const std::vector<DeviceProfile> snapshot = profiles_;
    for (const DeviceProfile& profile : snapshot) {
        if (!profile.bridgeEnabled.value_or(false)) continue;
        diagnostic(profile.displayName + ": restoring bridge from previous session");
        startBridge(profile, true);
    }
}

// profile is the reporting bridge's copy.
void AppCoordinator::handleBridgeState(const ProxyBridgeState& state, const DeviceProfile& profile,
                                       const std::weak_ptr<ProxyBridge>& reporter) {
    if (!bridges_.isHeld(profile.id(), reporter.lock().get())) return;

    switch (state.kind()) {
        case ProxyBridgeState::Case::idle: setStatus(profile.id(), BridgeStatus::off()); break;
        case ProxyBridgeState::Case::pairing: setStatus(profile.id(), BridgeStatus::pairing()); break;
        case ProxyBridgeState::Case::active:
            setStatus(profile.id(), BridgeStatus::on());
            diagnostic(profile.displayName + ": bridge active");
            user("Bridge is successful.");
            break;
        case ProxyBridgeState::Case::error: {
            diagnostic(profile.displayName + ": error \u2014 " + state.errorText());
            const std::string message =
                UserFacingConnectionError::message(state.errorText(), profile.providerDisplayName());
            setStatus(profile.id(), BridgeStatus::error(message));
            user("Connection error: " + message);
            break;
        }
    }
    refreshActiveProxyHosts();
}

void AppCoordinator::setStatus(const std::string& profileID, BridgeStatus status) {
    statusByProfileID_[profileID] = std::move(status);
    publish();
}

// Which bridges restart is the registry's rule; the bridges' own reports then pass through
// handleBridgeState(). No user line, no status, nothing saved here.
void AppCoordinator::handleAddressChange(const WiFiAddress& change) {
    if (!change.address) {
        diagnostic(change.interfaceLabel() + " has no IPv4 address \u2014 bridges restart when it returns");
        bridges_.addressLost();
    } else {
        diagnostic(change.interfaceLabel() + " IP changed: " + *change.address + " \u2014 restarting bridges");
        bridges_.addressArrived(change, profiles_);
    }
    refreshActiveProxyHosts();
}

void AppCoordinator::diagnose(const DeviceProfile& profile) {
    diagnostic(profile.displayName + ": user-triggered port scan on " + profile.providerIP);
    const std::shared_ptr<ProxyBridge> bridge = bridges_.bridgeForScan(profile, storedProfile(profile.id()));
    bridge->discoverDevicePort([weak = weak_from_this(), profile](const RemotePairingScanReport& report) {
        // Already on the main queue; posted so it never runs inside a bridge operation.
        MainQueue::post([weak, profile, report] {
            if (const auto self = weak.lock()) self->reportScan(report, profile);
        });
    });
}

void AppCoordinator::reportScan(const RemotePairingScanReport& report, const DeviceProfile& profile) {
    const std::string provider = profile.providerDisplayName();
    if (report.remotePairingPort) {
        diagnostic(profile.displayName + ": responded on RemotePairing port " +
                   std::to_string(*report.remotePairingPort) + ".");
        user("Port ping succeeded.");
        return;
    }
    if (!report.openButSilent.empty()) {
        std::string ports;
        const std::size_t count = std::min(report.openButSilent.size(), maxListedOpenPorts);
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) ports += ", ";
            ports += std::to_string(report.openButSilent[i]);
        }
        diagnostic(profile.displayName + ": No RemotePairing service. The " + provider +
                   " path is healthy (open ports: " + ports + ") but remotepairingd isn't listening on the " +
                   provider + " interface.");
    } else {
        diagnostic(profile.displayName + ": none of the device's ports responded \u2014 is " + provider +
                   " connected on the iPhone?");
    }
    user("Port ping failed.");
}

// The capture ignores this machine's own registrations: the hosts of the stored profiles
// whose bridge is pairing or active, lower-cased.
void AppCoordinator::refreshActiveProxyHosts() {
    std::set<std::string> hosts;
    for (const std::string& id : bridges_.runningIDs()) {
        if (const auto stored = storedProfile(id)) hosts.insert(UnicodeCase::lowercased(stored->bonjourHost));
    }
    std::lock_guard lock(activeProxyHosts_->mutex);
    activeProxyHosts_->hosts = std::move(hosts);
}

}  // namespace orvanta
