#pragma once

#include "app/BridgeStatus.h"
#include "bonjour/CapturedBonjourService.h"
#include "meshvpn/MeshVPNDevice.h"
#include "meshvpn/MeshVPNProviderType.h"
#include "persistence/DeviceProfile.h"
#include "platform/Subscription.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

class AppLogStore;

// What the views see of the coordinator: its published state and its operations. Every
// member is used on the main queue only. subscribe()'s callback runs on the main queue after
// the state changed, at most once per turn of the queue and never inside an operation, so
// a view may read the state and call operations from it. Views are tested against doubles.
class AppCoordinatorInterface {
public:
    virtual ~AppCoordinatorInterface() = default;

    // Published state.
    // The captured RemotePairing services, one per Bonjour host, sorted by host.
    virtual const std::vector<CapturedBonjourService>& capturedServices() const = 0;
    // The registered provider types whose tool is installed, in registry order.
    virtual const std::vector<MeshVPNProviderType>& installedProviders() const = 0;
    // Per provider id, the peers of its last successful listing.
    virtual const std::map<std::string, std::vector<MeshVPNDevice>>& devicesByProviderID() const = 0;
    // Per provider id, the message of its last failed listing (cleared by a success).
    virtual const std::map<std::string, std::string>& lastErrorByProviderID() const = 0;
    // The stored profiles in store order.
    virtual const std::vector<DeviceProfile>& profiles() const = 0;
    // Per profile id; a missing entry counts as off.
    virtual const std::map<std::string, BridgeStatus>& statusByProfileID() const = 0;
    // Derived from statusByProfileID() at every read.
    BridgeStatus overallStatus() const { return BridgeStatus::overall(statusByProfileID()); }
    // The status of one profile id, off when it has none.
    BridgeStatus status(const std::string& profileID) const {
        const auto& map = statusByProfileID();
        const auto found = map.find(profileID);
        return found == map.end() ? BridgeStatus::off() : found->second;
    }
    // The user lines (read, clear) and the diagnostics log.
    virtual AppLogStore& logs() = 0;

    // Called on the main queue after any published state or the log store's user lines changed.
    [[nodiscard]] virtual Subscription subscribe(std::function<void()> onChange) = 0;

    // Profiles.
    virtual void saveProfile(const DeviceProfile& profile, bool announce) = 0;
    virtual void deleteProfile(const DeviceProfile& profile) = 0;

    // Bridges.
    virtual void startBridge(const DeviceProfile& profile, bool scanIfPortStale) = 0;
    virtual void stopBridge(const DeviceProfile& profile) = 0;
    // Starts every enabled profile's bridge on the first call of the process; later calls do nothing.
    virtual void restorePersistedBridges() = 0;
    // The user's port scan; ends in one user line.
    virtual void diagnose(const DeviceProfile& profile) = 0;

    // Discovery, device names and providers.
    virtual void startDiscovery() = 0;
    virtual void refreshDeviceNames() = 0;
    virtual void refreshDevices(const std::string& providerID) = 0;
    virtual void refreshAllInstalledProviders() = 0;
    virtual void setBinaryPath(const std::string& path, const std::string& providerID) = 0;
    virtual std::optional<std::string> binaryPath(const std::string& providerID) const = 0;

    // Packs and offers the diagnostics archive; none on success, else a text for the user.
    virtual std::optional<std::string> sendDiagnosticsToSupport() = 0;
};

}  // namespace orvanta
