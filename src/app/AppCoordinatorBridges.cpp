#include "app/AppCoordinator.h"

#include "app/UserFacingConnectionError.h"
#include "network/RemotePairingScanReport.h"
#include "platform/MainQueue.h"
#include "platform/UnicodeCase.h"
#include "proxy/ProxyBridge.h"
#include "proxy/ProxyBridgeText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvanta {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

bool isRunning(const ProxyBridgeState& state) {
    return state.kind() == ProxyBridgeState::Case::pairing || state.kind() == ProxyBridgeState::Case::active;
}

bool failedForWantOfAddress(const ProxyBridgeState& state) {
    return state.isError() && ProxyBridgeText::isNoLocalAddress(state.errorText());
}

constexpr std::size_t maxListedOpenPorts = 6;

}  // namespace

// MARK: - Making bridges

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

// MARK: - Switching bridges on and off

void AppCoordinator::startBridge(const DeviceProfile& profile, bool scanIfPortStale) {
    teardownBridge(profile.id(), false, std::nullopt);
    setBridgeEnabled(true, profile);
    user("Bridging to \"" + profile.displayName + "\"");
    const WiFiAddress local = dependencies_.wifiAddress();
    diagnostic("Starting bridge for \"" + profile.displayName + "\": provider=" + profile.providerDisplayName() +
               " ip=" + profile.providerIP + " port=" + std::to_string(profile.remotePairingPort) +
               " scanIfPortStale=" + flag(scanIfPortStale) + " localIP=" + local.address.value_or("none"));

    auto bridge = makeBridge(profile, true);
    bridgesByProfileID_[profile.id()] = HeldBridge{bridge, local, scanIfPortStale};
    bridge->start(scanIfPortStale);  // its pairing report is posted, handled after this returns
    refreshActiveProxyHosts();
}

void AppCoordinator::stopBridge(const DeviceProfile& profile) {
    teardownBridge(profile.id(), true, profile.displayName);
    setBridgeEnabled(false, profile);
}

void AppCoordinator::teardownBridge(const std::string& profileID, bool announceClose,
                                    const std::optional<std::string>& displayName) {
    std::optional<std::string> name = displayName;
    if (!name) {
        if (const auto stored = storedProfile(profileID)) name = stored->displayName;
    }

    const auto status = statusByProfileID_.find(profileID);
    const auto held = bridgesByProfileID_.find(profileID);
    const bool wasRunning = (status != statusByProfileID_.end() && status->second.kind() != BridgeStatus::Case::off) ||
                            held != bridgesByProfileID_.end();

    if (held != bridgesByProfileID_.end()) {
        // Out of the map first: the idle report that stop() posts is no longer this profile's.
        const std::shared_ptr<ProxyBridge> bridge = std::move(held->second.bridge);
        bridgesByProfileID_.erase(held);
        bridge->stop();  // waits for the registration's dns-sd to exit
    }
    awaitingAddress_.erase(profileID);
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

// MARK: - Bridge reports

void AppCoordinator::handleBridgeState(const ProxyBridgeState& state, const DeviceProfile& profile,
                                       const std::weak_ptr<ProxyBridge>& reporter) {
    // A bridge that was torn down or replaced since it reported speaks of relays that are gone.
    const auto held = bridgesByProfileID_.find(profile.id());
    if (held == bridgesByProfileID_.end() || held->second.bridge != reporter.lock()) return;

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

// MARK: - Wi-Fi address changes

// A bridge is restarted when the address it was started with is gone for good (or now
// belongs to another interface, where its registration must move), and only then: while
// the Wi-Fi has no address a restart could only fail, and it must not end bridges that an
// address coming back would have carried on.
void AppCoordinator::handleAddressChange(const WiFiAddress& change) {
    if (!change.address) {
        diagnostic(change.interfaceLabel() + " has no IPv4 address \u2014 bridges restart when it returns");
        for (const auto& [id, held] : bridgesByProfileID_) {
            if (isRunning(held.bridge->state())) awaitingAddress_.insert(id);
        }
        refreshActiveProxyHosts();
        return;
    }

    diagnostic(change.interfaceLabel() + " IP changed: " + *change.address + " \u2014 restarting bridges");
    std::vector<std::pair<std::string, bool>> restarts;  // profile id, scanIfPortStale
    for (const auto& [id, held] : bridgesByProfileID_) {
        const ProxyBridgeState& state = held.bridge->state();
        if (awaitingAddress_.contains(id)) {
            restarts.emplace_back(id, false);
        } else if (isRunning(state)) {
            if (held.startedAt != change) restarts.emplace_back(id, false);
        } else if (held.failedForWantOfAddress || failedForWantOfAddress(state)) {
            // Failed only for want of an address: try again with what the start asked for.
            const auto stored = storedProfile(id);
            if (stored && stored->bridgeEnabled.value_or(false)) restarts.emplace_back(id, held.scanIfPortStale);
        }
    }
    awaitingAddress_.clear();
    for (const auto& [id, scanIfPortStale] : restarts) restartBridge(id, scanIfPortStale);
    refreshActiveProxyHosts();
}

// Replaces the held bridge with one made from the stored profile, whose port a scan may
// have changed since the old bridge copied it. No user line, nothing saved.
void AppCoordinator::restartBridge(const std::string& profileID, bool scanIfPortStale) {
    const auto held = bridgesByProfileID_.find(profileID);
    if (held == bridgesByProfileID_.end()) return;
    const DeviceProfile profile = storedProfile(profileID).value_or(held->second.bridge->profile());

    const std::shared_ptr<ProxyBridge> old = std::move(held->second.bridge);
    auto bridge = makeBridge(profile, true);
    held->second = HeldBridge{bridge, dependencies_.wifiAddress(), scanIfPortStale};
    old->stop();  // frees its ports; its idle report is dropped, it is no longer held
    bridge->start(scanIfPortStale);
}

// MARK: - The user's port scan

void AppCoordinator::diagnose(const DeviceProfile& profile) {
    diagnostic(profile.displayName + ": user-triggered port scan on " + profile.providerIP);

    auto held = bridgesByProfileID_.find(profile.id());
    if (held != bridgesByProfileID_.end() && !isRunning(held->second.bridge->state())) {
        // A bridge that is not running scans what it was made with: after an edit that kept
        // the id (a new address), make it anew from the stored profile.
        const auto stored = storedProfile(profile.id());
        if (stored && *stored != held->second.bridge->profile()) {
            if (failedForWantOfAddress(held->second.bridge->state())) {
                held->second.failedForWantOfAddress = true;
            }
            const std::shared_ptr<ProxyBridge> old = std::move(held->second.bridge);
            held->second.bridge = makeBridge(*stored, true);
            old->stop();
        }
    }
    if (held == bridgesByProfileID_.end()) {
        // Kept, unstarted: a second scan of the profile runs on it and ends this one early.
        held = bridgesByProfileID_.emplace(profile.id(), HeldBridge{makeBridge(profile, false), {}, false}).first;
    }

    held->second.bridge->discoverDevicePort([weak = weak_from_this(), profile](const RemotePairingScanReport& report) {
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

// MARK: - This machine's own registrations

void AppCoordinator::refreshActiveProxyHosts() {
    std::set<std::string> hosts;
    for (const auto& [id, held] : bridgesByProfileID_) {
        if (!isRunning(held.bridge->state())) continue;
        if (const auto stored = storedProfile(id)) hosts.insert(UnicodeCase::lowercased(stored->bonjourHost));
    }
    std::lock_guard lock(activeProxyHosts_->mutex);
    activeProxyHosts_->hosts = std::move(hosts);
}

}  // namespace orvanta
