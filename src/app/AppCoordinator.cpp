#include "app/AppCoordinator.h"

#include "app/UpdateChecker.h"
#include "bonjour/BonjourCapture.h"
#include "devicectl/DeviceCtlLister.h"
#include "logging/AppLogStore.h"
#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "network/InterfaceMonitor.h"
#include "persistence/DeviceProfileStore.h"
#include "platform/AppPaths.h"
#include "platform/MainQueue.h"
#include "proxy/ProxyBridge.h"

#include <exception>

namespace orvanta {

// MARK: - Construction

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

AppCoordinator::AppCoordinator(Token, Dependencies dependencies) : dependencies_(std::move(dependencies)) {
    if (dependencies_.applicationFolder.empty()) dependencies_.applicationFolder = AppPaths::applicationDirectory();
    if (!dependencies_.clock) dependencies_.clock = [] { return std::chrono::system_clock::now(); };
    if (!dependencies_.wifiAddress) dependencies_.wifiAddress = &InterfaceMonitor::currentWiFiAddress;
}

AppCoordinator::~AppCoordinator() {
    {
        std::lock_guard lock(activeProxyHosts_->mutex);
        activeProxyHosts_->hosts.clear();
    }
    for (auto& [id, held] : bridgesByProfileID_) {
        held.bridge->onStateChanged = nullptr;
        held.bridge->stop();
    }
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

// MARK: - Publishing and logs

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

// MARK: - Profiles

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
    const bool existed = storedProfile(profile.id()).has_value();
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
    setBridgeEnabled(false, profile);
    profileStore_->remove(profile.id());
    reloadProfiles();
    diagnostic("Profile removed: \"" + profile.displayName + "\" id=" + profile.id());
}

void AppCoordinator::setBridgeEnabled(bool enabled, const DeviceProfile& profile) {
    std::optional<DeviceProfile> stored = storedProfile(profile.id());
    if (!stored || stored->bridgeEnabled.value_or(false) == enabled) return;
    stored->bridgeEnabled = enabled;
    saveProfile(*stored, false);
}

void AppCoordinator::updateRemotePairingPort(std::uint16_t port, const DeviceProfile& profile) {
    std::optional<DeviceProfile> stored = storedProfile(profile.id());
    if (!stored || stored->remotePairingPort == port) return;
    diagnostic(profile.displayName + ": RemotePairing port updated " + std::to_string(stored->remotePairingPort) +
               " \u2192 " + std::to_string(port));
    stored->remotePairingPort = port;
    saveProfile(*stored, true);
}

}  // namespace orvanta
