#pragma once

#include "app/AppCoordinatorInterface.h"
#include "platform/Subscription.h"
#include "ui/design/StatusLook.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::ui {

// The views' one door to the coordinator. The application owns one and hands it to every
// view; it holds the subscription to the coordinator's published state (which includes the
// log store's user lines) and emits changed() after each change, on the GUI thread.
//
// Views read the state here and act through it. The operations on one profile take its id
// and act on the profile as stored at the moment of the call, so a bridge switched or a port
// found since the view last drew is the one used; a profile gone meanwhile is left alone.
// The coordinator must outlive the model.
class CoordinatorModel : public QObject {
    Q_OBJECT
public:
    explicit CoordinatorModel(AppCoordinatorInterface& coordinator, QObject* parent = nullptr);

    // Published state.
    const std::vector<CapturedBonjourService>& capturedServices() const { return coordinator_.capturedServices(); }
    const std::vector<MeshVPNProviderType>& installedProviders() const { return coordinator_.installedProviders(); }
    const std::map<std::string, std::vector<MeshVPNDevice>>& devicesByProviderID() const {
        return coordinator_.devicesByProviderID();
    }
    const std::map<std::string, std::string>& lastErrorByProviderID() const {
        return coordinator_.lastErrorByProviderID();
    }
    const std::vector<DeviceProfile>& profiles() const { return coordinator_.profiles(); }
    // The stored profile with this id as it is now (the first, should two share one).
    std::optional<DeviceProfile> profile(const std::string& id) const;
    // A profile's status; off when it has none.
    BridgeStatus status(const std::string& profileID) const { return coordinator_.status(profileID); }
    BridgeStatus overallStatus() const { return coordinator_.overallStatus(); }
    // What the status widgets show for a profile's status, and for the overall one.
    StatusLook statusLook(const std::string& profileID) const;
    StatusLook overallLook() const;
    // The log store's user lines, oldest first.
    QStringList userLines() const;
    std::optional<std::string> binaryPath(const std::string& providerID) const {
        return coordinator_.binaryPath(providerID);
    }

    // One profile, by id.
    // The bridge switch turned: on starts the bridge (with a port scan if the stored port
    // went stale), off stops it and marks it disabled.
    void setBridgeRunning(const std::string& profileID, bool on);
    // The user's port scan.
    void diagnose(const std::string& profileID);
    // Removes the profile and tears its bridge down.
    void deleteProfile(const std::string& profileID);
    // Saves the name, trimmed of white space and line breaks, and announces it; an empty name
    // saves nothing.
    void rename(const std::string& profileID, const QString& name);

    // A profile the sheet made: saved and announced.
    void saveProfile(const DeviceProfile& profile) { coordinator_.saveProfile(profile, true); }

    // Discovery, device names and providers.
    void startDiscovery() { coordinator_.startDiscovery(); }
    void refreshDeviceNames() { coordinator_.refreshDeviceNames(); }
    void refreshDevices(const std::string& providerID) { coordinator_.refreshDevices(providerID); }
    void refreshAllInstalledProviders() { coordinator_.refreshAllInstalledProviders(); }
    void setBinaryPath(const std::string& path, const std::string& providerID) {
        coordinator_.setBinaryPath(path, providerID);
    }

    // Empties the application's user log (the diagnostic log stays).
    void clearUserLines();
    // Packs and offers the diagnostics archive; none on success, else a text for the user.
    std::optional<std::string> sendDiagnosticsToSupport() { return coordinator_.sendDiagnosticsToSupport(); }

signals:
    void changed();

private:
    AppCoordinatorInterface& coordinator_;
    Subscription subscription_;
};

}  // namespace orvanta::ui
