#pragma once

#include "app/DeviceDraft.h"

#include <QDialog>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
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
// the GUI thread; the coordinator's model must outlive the sheet.
class DeviceListView : public QDialog {
    Q_OBJECT
public:
    // One provider tile: the fixed facts of an installed provider type.
    struct ProviderTileInfo {
        std::string id;
        std::string displayName;
        std::string iconAssetName;
        bool supportsDeviceDiscovery = false;
    };

    DeviceListView(CoordinatorModel& model, std::optional<DeviceProfile> editingProfile, QWidget* parent = nullptr);
    ~DeviceListView() override;

    bool isEditing() const { return draft_.isEditing(); }
    // The user's choices and the rules they follow.
    const DeviceDraft& draft() const { return draft_; }
    // Card 1's rows for the state published now.
    std::vector<DeviceDraft::DiscoveryRow> discoveryRows() const;
    // What Save does: carries out what the draft makes of the choices. It may leave the
    // sheet open without a word (DeviceDraft::SaveOutcome).
    void save();

    // The message Save showed instead of saving, empty when none.
    QString refusal() const;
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
    void refuse(const QString& message);

    CoordinatorModel& model_;
    DeviceDraft draft_;
    std::vector<CapturedBonjourService> lastServices_;

    QWidget* scanningRow_ = nullptr;
    DiscoveryListView* serviceList_ = nullptr;
    QHBoxLayout* tileRow_ = nullptr;
    std::vector<ProviderTileInfo> shownTiles_;
    std::map<std::string, ProviderTileButton*> tiles_;  // by connector id, "manual" included
    QButtonGroup* tileGroup_ = nullptr;                 // the tiles, one checked at most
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
