#pragma once

#include "platform/DesktopServices.h"
#include "ui/design/GlassBackdrop.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace orvanta::ui {

class CoordinatorModel;
class DeviceListView;
class EmptyStateView;
class LogConsole;
class ProfileRow;
class StatusBadge;
class StatusDot;
class UpdateBanner;
class UpdateModel;

// The content of the menu-bar popup, one column 360 wide on the window backdrop: the overall
// status, a notice of a newer version, one row per device with its bridge switch, "Add
// Device…", the newest 20 user log lines, and "Settings…" and "Quit". It follows the
// coordinator's and the update checker's published state. "Add Device…" opens the add-device
// sheet as a top-level dialog, or brings the one already open to the front.
//
// dismissRequested() asks the popup holding the view to close: every action that leads out
// of it sends it first. All on the GUI thread; the coordinator's model, the update model and
// the desktop services must outlive the view.
class MenuBarView : public GlassBackdrop {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openSettings;  // show the one settings window and raise it
        std::function<void()> quit;          // quit at once; no bridge is stopped
    };

    static constexpr std::size_t recentLogLines = 20;

    MenuBarView(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop, Actions actions,
                QWidget* parent = nullptr);
    ~MenuBarView() override;

    // Opens the add-device sheet, or raises the one already open.
    void showDeviceList();
    bool isShowingDeviceList() const;
    DeviceListView* deviceList() const;

    // The newest lines of the user log, oldest first, as the console shows them.
    static QStringList newestLines(const QStringList& lines);

signals:
    void dismissRequested();

private:
    void refresh();
    void refreshDevices();

    CoordinatorModel& model_;
    UpdateModel& updates_;
    DesktopServices& desktop_;
    Actions actions_;

    StatusDot* dot_;
    StatusBadge* badge_;
    UpdateBanner* banner_;
    QWidget* bannerDivider_;
    EmptyStateView* emptyState_;
    QWidget* rowsSection_;
    QVBoxLayout* rows_;
    std::vector<std::string> shownIDs_;
    std::vector<ProfileRow*> rowWidgets_;
    LogConsole* console_;
    QPointer<DeviceListView> deviceList_;
};

}  // namespace orvanta::ui
