#include "app/AppCoordinator.h"

#include "bonjour/BonjourCapture.h"
#include "devicectl/DeviceCtlLister.h"
#include "logging/AppLogStore.h"
#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/UnicodeCase.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace orvanta {

namespace {

constexpr double staleAfterSeconds = 15.0;

}  // namespace

void AppCoordinator::startDiscovery() {
    bonjourCapture_->start("_remotepairing._tcp", "local");
    diagnostic("Bonjour scan started (_remotepairing._tcp)");
    refreshDeviceNames();
    // A new number ends the earlier timer at its next tick: one timer runs.
    scheduleStaleCheck(++staleCheckGeneration_);
}

void AppCoordinator::scheduleStaleCheck(std::uint64_t generation) {
    MainQueue::postAfter(dependencies_.staleCheckInterval, [weak = weak_from_this(), generation] {
        const auto self = weak.lock();
        if (!self || self->staleCheckGeneration_ != generation) return;
        self->pruneStaleCapturedServices(staleAfterSeconds);
        self->scheduleStaleCheck(generation);
    });
}

// On the capture's queue.
void AppCoordinator::queueSighting(const std::weak_ptr<AppCoordinator>& weak, PendingSightings& pending,
                                   const CapturedBonjourService& service) {
    {
        std::lock_guard lock(pending.mutex);
        // A later sighting of the host replaces the earlier one, as its upsert would.
        pending.byHost.insert_or_assign(service.host, service);
        if (pending.posted) return;  // the task on its way takes this one too
        pending.posted = true;
    }
    MainQueue::post([weak] {
        if (const auto self = weak.lock()) self->applyPendingSightings();
    });
}

void AppCoordinator::applyPendingSightings() {
    std::map<std::string, CapturedBonjourService> batch;
    {
        std::lock_guard lock(pendingSightings_->mutex);
        batch.swap(pendingSightings_->byHost);
        pendingSightings_->posted = false;
    }
    bool rebuild = false;
    for (auto& [host, service] : batch) rebuild |= !upsertCapturedService(std::move(service));
    if (rebuild) {
        publishCapturedServices();
    } else {
        publish();
    }
}

// Stores the sighting; a refresh of a known host is also written into the published list
// in place. False when the host is new, so the list needs rebuilding.
bool AppCoordinator::upsertCapturedService(CapturedBonjourService service) {
    if (const auto name = resolvedNamesByUDID_.find(UnicodeCase::uppercased(service.name));
        name != resolvedNamesByUDID_.end()) {
        service.resolvedDeviceName = name->second;
    }
    const auto [entry, inserted] = capturedServicesByHost_.insert_or_assign(service.host, std::move(service));
    if (inserted) return false;
    // The published list holds the map's values in the map's order: by host.
    const auto published = std::lower_bound(
        capturedServices_.begin(), capturedServices_.end(), entry->first,
        [](const CapturedBonjourService& listed, const std::string& host) { return listed.host < host; });
    if (published == capturedServices_.end() || published->host != entry->first) return false;
    *published = entry->second;
    return true;
}

void AppCoordinator::pruneStaleCapturedServices(double staleAfter) {
    const auto cutOff = dependencies_.clock() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                    std::chrono::duration<double>(staleAfter));
    std::erase_if(capturedServicesByHost_, [&](const auto& entry) { return entry.second.lastSeen < cutOff; });
    publishCapturedServices();  // on every tick, even when nothing was dropped
}

void AppCoordinator::publishCapturedServices() {
    // The map is ordered by host already: its values are the sorted list.
    capturedServices_.clear();
    for (const auto& [host, service] : capturedServicesByHost_) capturedServices_.push_back(service);
    publish();
}

// Device names.

void AppCoordinator::refreshDeviceNames() {
    // devicectl blocks: off the main queue, with the lister and not the coordinator.
    GlobalQueue::userInitiated().async([weak = weak_from_this(), lister = deviceCtlLister_] {
        std::map<std::string, std::string> names;
        try {
            names = lister->nameByUDID();
        } catch (...) {
            return;  // a failed run names nothing
        }
        if (names.empty()) return;
        MainQueue::post([weak, names = std::move(names)] {
            if (const auto self = weak.lock()) self->applyResolvedNames(names);
        });
    });
}

void AppCoordinator::applyResolvedNames(const std::map<std::string, std::string>& names) {
    for (const auto& [udid, name] : names) resolvedNamesByUDID_[udid] = name;
    for (auto& [host, service] : capturedServicesByHost_) {
        const auto name = resolvedNamesByUDID_.find(UnicodeCase::uppercased(service.name));
        if (name != resolvedNamesByUDID_.end()) service.resolvedDeviceName = name->second;
    }
    publishCapturedServices();
}

// Providers.

std::string AppCoordinator::providerName(const std::string& providerID) {
    const auto type = MeshVPNProviderRegistry::provider(providerID);
    return type ? std::string(type->displayName) : providerID;
}

void AppCoordinator::refreshInstalledProviders() {
    installedProviders_.clear();
    for (const MeshVPNProviderType& type : MeshVPNProviderRegistry::all()) {
        const auto instance = providersByID_.find(std::string(type.id));
        if (instance != providersByID_.end() && instance->second->isInstalled()) installedProviders_.push_back(type);
    }
    publish();
}

void AppCoordinator::refreshDevices(const std::string& providerID) {
    const auto instance = providersByID_.find(providerID);
    if (instance == providersByID_.end()) return;
    // The tool blocks: off the main queue, holding the provider and not the coordinator.
    GlobalQueue::userInitiated().async([weak = weak_from_this(), provider = instance->second, providerID] {
        std::vector<MeshVPNDevice> devices;
        std::optional<std::string> failure;
        try {
            devices = provider->listDevices();
        } catch (const std::system_error& error) {
            failure = error.code().message();  // the tool could not be started: the plain description
        } catch (const std::exception& error) {
            // The provider errors' wording for the user, else the client error's plain description.
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        MainQueue::post([weak, providerID, devices = std::move(devices), failure = std::move(failure)] {
            const auto self = weak.lock();
            if (!self) return;
            if (failure) {
                self->applyListingError(*failure, providerID);
            } else {
                self->applyDevices(devices, providerID);
            }
        });
    });
}

void AppCoordinator::applyDevices(const std::vector<MeshVPNDevice>& devices, const std::string& providerID) {
    devicesByProviderID_[providerID] = devices;
    lastErrorByProviderID_.erase(providerID);
    publish();
    diagnostic(providerName(providerID) + ": listed " + std::to_string(devices.size()) + " device(s)");
}

void AppCoordinator::applyListingError(const std::string& message, const std::string& providerID) {
    diagnostic("Failed to fetch " + providerName(providerID) + " device list: " + message);
    lastErrorByProviderID_[providerID] = message;  // the last good list stays
    publish();
}

void AppCoordinator::refreshAllInstalledProviders() {
    refreshInstalledProviders();
    for (const auto& [id, provider] : providersByID_) {
        if (provider->isInstalled()) refreshDevices(id);
    }
}

void AppCoordinator::setBinaryPath(const std::string& path, const std::string& providerID) {
    if (const auto instance = providersByID_.find(providerID); instance != providersByID_.end()) {
        instance->second->setBinaryPath(path);
    }
    refreshInstalledProviders();
    diagnostic("CLI path for " + providerID + " set to " + (path.empty() ? std::string("(default)") : path));
}

std::optional<std::string> AppCoordinator::binaryPath(const std::string& providerID) const {
    const auto instance = providersByID_.find(providerID);
    if (instance == providersByID_.end()) return std::nullopt;
    return instance->second->binaryPath();
}

}  // namespace orvanta
