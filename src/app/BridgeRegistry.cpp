#include "app/BridgeRegistry.h"

#include "proxy/ProxyBridge.h"
#include "proxy/ProxyBridgeText.h"

#include <utility>

namespace orvanta {

namespace {

bool isRunning(const ProxyBridgeState& state) {
    return state.kind() == ProxyBridgeState::Case::pairing || state.kind() == ProxyBridgeState::Case::active;
}

bool failedForWantOfAddress(const ProxyBridgeState& state) {
    return state.isError() && ProxyBridgeText::isNoLocalAddress(state.errorText());
}

const DeviceProfile* findStored(const std::vector<DeviceProfile>& profiles, const std::string& id) {
    for (const DeviceProfile& stored : profiles) {
        if (stored.id() == id) return &stored;
    }
    return nullptr;
}

}  // namespace

BridgeRegistry::BridgeRegistry(MakeBridge makeBridge, AddressLookup currentAddress)
    : makeBridge_(std::move(makeBridge)), currentAddress_(std::move(currentAddress)) {}

BridgeRegistry::~BridgeRegistry() { stopAll(); }

void BridgeRegistry::start(const DeviceProfile& profile, bool scanIfPortStale, const WiFiAddress& startedAt) {
    const std::shared_ptr<ProxyBridge> bridge = makeBridge_(profile, true);
    held_[profile.id()] = Held{bridge, startedAt, scanIfPortStale};
    bridge->start(scanIfPortStale);  // its pairing report is posted, handled after this returns
}

bool BridgeRegistry::remove(const std::string& profileID) {
    const auto held = held_.find(profileID);
    if (held == held_.end()) return false;
    const std::shared_ptr<ProxyBridge> bridge = std::move(held->second.bridge);
    held_.erase(held);
    bridge->stop();
    return true;
}

void BridgeRegistry::stopAll() {
    std::map<std::string, Held> all;
    all.swap(held_);
    for (auto& [id, held] : all) {
        held.bridge->onStateChanged = nullptr;
        held.bridge->stop();
    }
}

std::shared_ptr<ProxyBridge> BridgeRegistry::bridgeForScan(const DeviceProfile& profile,
                                                           const std::optional<DeviceProfile>& stored) {
    auto held = held_.find(profile.id());
    if (held == held_.end()) {
        held = held_.emplace(profile.id(), Held{makeBridge_(profile, false), {}, false}).first;
        return held->second.bridge;
    }
    Held& entry = held->second;
    const ProxyBridgeState& state = entry.bridge->state();
    if (!isRunning(state) && stored && *stored != entry.bridge->profile()) {
        if (failedForWantOfAddress(state)) entry.failedForWantOfAddress = true;
        const std::shared_ptr<ProxyBridge> old = std::move(entry.bridge);
        entry.bridge = makeBridge_(*stored, true);
        old->stop();
    }
    return entry.bridge;
}

bool BridgeRegistry::isHeld(const std::string& profileID, const ProxyBridge* bridge) const {
    const auto held = held_.find(profileID);
    return held != held_.end() && held->second.bridge.get() == bridge;
}

std::vector<std::string> BridgeRegistry::runningIDs() const {
    std::vector<std::string> ids;
    for (const auto& [id, held] : held_) {
        if (isRunning(held.bridge->state())) ids.push_back(id);
    }
    return ids;
}

void BridgeRegistry::addressLost() {
    for (auto& [id, held] : held_) {
        if (isRunning(held.bridge->state())) held.awaitingAddress = true;
    }
}

void BridgeRegistry::addressArrived(const WiFiAddress& change, const std::vector<DeviceProfile>& profiles) {
    struct Restart {
        Held* held;
        const DeviceProfile* stored;
        bool scanIfPortStale;
    };
    // Decided for every bridge as it is now, before any restart changes one.
    std::vector<Restart> restarts;
    for (auto& [id, held] : held_) {
        const ProxyBridgeState& state = held.bridge->state();
        const DeviceProfile* stored = findStored(profiles, id);
        if (held.awaitingAddress) {
            restarts.push_back({&held, stored, false});
        } else if (isRunning(state)) {
            if (held.startedAt != change) restarts.push_back({&held, stored, false});
        } else if (held.failedForWantOfAddress || failedForWantOfAddress(state)) {
            if (stored && stored->bridgeEnabled.value_or(false))
                restarts.push_back({&held, stored, held.scanIfPortStale});
        }
        held.awaitingAddress = false;
    }
    for (const Restart& restart : restarts) {
        this->restart(*restart.held, restart.stored ? *restart.stored : restart.held->bridge->profile(),
                      restart.scanIfPortStale);
    }
}

void BridgeRegistry::restart(Held& held, const DeviceProfile& profile, bool scanIfPortStale) {
    // The old bridge lives on until the end: profile may be its own copy.
    const std::shared_ptr<ProxyBridge> old = std::move(held.bridge);
    const std::shared_ptr<ProxyBridge> bridge = makeBridge_(profile, true);
    held = Held{bridge, currentAddress_(), scanIfPortStale};
    old->stop();  // frees its ports; its idle report is dropped, it is no longer held
    bridge->start(scanIfPortStale);
}

}  // namespace orvanta
