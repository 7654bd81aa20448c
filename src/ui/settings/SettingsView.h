#pragma once

#include "platform/DesktopServices.h"
#include "ui/settings/LoginItemControl.h"

#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace orvanta::ui {

class CoordinatorModel;
class GlassSurface;
class Label;
class PushButton;
class SectionCard;
class UpdateModel;

// The settings window: launch at login, each mesh-VPN provider's tool path with a test of
// its device list, the stored device profiles, sending diagnostics to support, and the
// version with the update on offer. One top-level window, kept for the life of the process:
// present() shows it again and brings it to the front.
//
// The tool paths live in the user settings (QSettings "Orvanta"/"Orvanta") under
// binaryPathKey(id). Every edit of a path field writes its key and hands the text to the
// coordinator; each time the window is shown the stored paths are read back and handed over
// again (the only place they take effect). Showing the window writes nothing.
//
// Everything runs on the GUI thread. The coordinator's model, the update model and the
// desktop services must outlive the window.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // One provider's card: the fixed facts of a registered provider type.
    struct ProviderSettingsInfo {
        std::string id;
        std::string displayName;
        bool supportsDeviceDiscovery = false;
    };

    SettingsView(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop,
                 LoginItemControl loginItem = LoginItemControl::system(), QWidget* parent = nullptr);
    ~SettingsView() override;

    // Shows the window if it is hidden, then raises and activates it.
    void present();

    // Every registered provider, in registry order, installed or not.
    static std::vector<ProviderSettingsInfo> providerInfos();
    // "meshvpn.binaryPath." followed by the provider id.
    static QString binaryPathKey(const std::string& providerID);
    // "1 device found", "0 devices found", "2 devices found".
    static QString deviceCountText(std::size_t count);

    // The text of the red banner, none while it is hidden.
    std::optional<QString> errorMessage() const { return errorMessage_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Before it is shown: on the screen of the active window or the pointer, wholly on it.
    void placeOnScreen();
    QWidget* buildGeneralCard();
    QWidget* buildProviderCard(const ProviderSettingsInfo& info);
    QWidget* buildErrorBanner();
    QWidget* buildSupportCard();
    QWidget* buildAboutCard();

    void loadPersistedConfig();
    void writeBinaryPath(const std::string& providerID, const QString& path);
    void launchAtLoginChanged(bool on);
    void sendDiagnostics();
    void setErrorMessage(const QString& message);
    void refresh();
    void refreshProfiles();
    void refreshAbout();
    void fillLaunchAtLogin();

    CoordinatorModel& model_;
    UpdateModel& updates_;
    DesktopServices& desktop_;
    LoginItemControl loginItem_;

    std::map<std::string, QString> binaryPathByProviderID_;
    std::optional<QString> errorMessage_;

    QCheckBox* launchAtLogin_ = nullptr;
    QWidget* launchAtLoginLabels_ = nullptr;
    std::map<std::string, QLineEdit*> pathFields_;
    std::map<std::string, Label*> countLabels_;
    GlassSurface* errorBanner_ = nullptr;
    Label* errorLabel_ = nullptr;
    SectionCard* profilesCard_ = nullptr;
    std::vector<std::string> shownProfiles_;  // what the profiles card shows: id, name and range per row
    PushButton* getUpdate_ = nullptr;
    Label* upToDate_ = nullptr;
    bool placed_ = false;  // placed once; kept where the user moved it while that stays on a screen
};

}  // namespace orvanta::ui
