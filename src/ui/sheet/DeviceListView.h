#pragma once

#include "app/AppCoordinatorInterface.h"
#include "ui/sheet/DiscoveryRow.h"

#include <QDialog>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace orvanta::ui {

class CoordinatorModel;
class DiscoveryListView;
class Label;
class PushButton;
class ProviderTileButton;

// The add-and-edit-device sheet. In three cards the user picks the iPhone among the
// RemotePairing services captured on the local network, the network connector that reaches
// it when it is away (a mesh-VPN provider's peer, or a typed address), and its name; Save
// hands the profile to the coordinator and closes the sheet.
//
// Built with no profile it adds a device; with one it edits that profile. Given a parent
// window it is that window's sheet, shown with open() (window-modal); without one it is a
// top-level dialog, shown with show(). Escape cancels, Return saves while saving is
// possible. Each time it comes on screen it starts the coordinator's discovery and asks for
// the providers' lists. It deletes itself when closed.
//
// The sheet keeps only the user's choices; its lists follow the coordinator's published
// state while it is open, updated in place so that a republish keeps every choice. All on
// the GUI thread; the coordinator must outlive the sheet.
class DeviceListView : public QDialog {
    Q_OBJECT
public:
    using DiscoveryRow = ui::DiscoveryRow;

    // One provider tile: the fixed facts of an installed provider type.
    struct ProviderTileInfo {
        std::string id;
        std::string displayName;
        std::string iconAssetName;
        bool supportsDeviceDiscovery = false;
    };

    DeviceListView(AppCoordinatorInterface& coordinator, std::optional<DeviceProfile> editingProfile,
                   QWidget* parent = nullptr);
    ~DeviceListView() override;

    bool isEditing() const { return editingProfile_.has_value(); }

    // The user's choices.
    const std::optional<std::string>& selectedServiceID() const { return selectedServiceID_; }
    const std::optional<std::string>& selectedProviderID() const { return selectedProviderID_; }
    const std::optional<std::string>& selectedProviderHost() const { return selectedProviderHost_; }
    const std::string& manualIPText() const { return manualIPText_; }
    const std::string& displayName() const { return displayName_; }

    // Card 1's rows for the current state.
    std::vector<DiscoveryRow> discoveryRows() const;
    // Whether the current choice is a typed address: the manual connector, or a provider
    // type that lists no devices.
    bool isManualEntryMode() const;
    bool canSave() const;
    // Writes the chosen connector into the profile; false, and nothing changed, when the
    // choice is incomplete or its peer is no longer listed or has no address.
    bool applySelectedProvider(DeviceProfile& profile) const;
    // What Save does; it may leave the sheet open without a word (see the source).
    void save();

    // The message Save showed instead of saving, empty when none.
    QString refusal() const;

    // Whether a connector id is typed in rather than picked from a list.
    static bool isTypedConnector(const std::optional<std::string>& providerID);
    static QString collisionMessage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildServiceCard();
    QWidget* buildConnectorCard();
    QWidget* buildNameCard();
    QWidget* buildFooter();

    void coordinatorChanged();
    void chooseService(const std::optional<std::string>& id);
    void chooseProvider(const ProviderTileInfo& tile);
    void chooseManual();
    void choicesChanged();
    void refreshServices();
    void refreshTiles();
    void refreshConnectorDetails();
    void refreshPicker();
    void saveAdding();
    void saveEditing();
    void refuse(const QString& message);
    std::optional<DeviceProfile> storedProfile(const std::string& id) const;

    AppCoordinatorInterface& coordinator_;
    CoordinatorModel* model_;
    const std::optional<DeviceProfile> editingProfile_;

    std::optional<std::string> selectedServiceID_;
    std::optional<std::string> selectedProviderID_;
    std::optional<std::string> selectedProviderHost_;
    std::string manualIPText_;
    std::string displayName_;

    std::vector<CapturedBonjourService> lastServices_;

    QWidget* scanningRow_ = nullptr;
    DiscoveryListView* serviceList_ = nullptr;
    QHBoxLayout* tileRow_ = nullptr;
    std::vector<ProviderTileInfo> shownTiles_;
    std::map<std::string, ProviderTileButton*> tiles_;  // by connector id, "manual" included
    QWidget* providerErrorRow_ = nullptr;
    Label* providerError_ = nullptr;
    Label* connectorHint_ = nullptr;
    QLineEdit* addressField_ = nullptr;
    QComboBox* peerPicker_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QWidget* refusalRow_ = nullptr;
    Label* refusal_ = nullptr;
    PushButton* saveButton_ = nullptr;
};

}  // namespace orvanta::ui
