#pragma once

#include "persistence/DeviceProfile.h"
#include "platform/DesktopServices.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/mainwindow/RemoveConfirmation.h"
#include "ui/mainwindow/RenameDialog.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QTimer;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta::ui {

class CoordinatorModel;
class DeviceList;
class Divider;
class EmptyStateView;
class GlassBackdrop;
class GlassButton;
class PaneDivider;
class PaneSplitter;
class UpdateAvailableBanner;
class UpdateModel;

// The main window's content: the update banner while a newer version is on offer, then the
// device sidebar and the selected device's detail pane with a draggable divider between
// them (250 wide at first, 200 to 400). It changes stored profiles only through the
// coordinator's saveProfile and deleteProfile, asks before "Remove", renames in a small
// alert, and presents the add and edit sheets (DeviceListView).
//
// The selection is the profile id this view holds; it changes by the user's clicks and
// keys in the list, and is cleared only when the remove confirmation removed that id. A
// profile that goes by another path leaves its id selected: no row shows as selected and
// the placeholder shows. Every dialog opens with open(), never exec().
class MainWindowView : public QWidget {
    Q_OBJECT
public:
    // Builds the add-device sheet (no profile) or the edit sheet for a profile; DeviceListView
    // unless replaced (tests record the requests). The view opens it window-modal and forgets
    // it when it finishes; it deletes itself on close.
    using DeviceSheetFactory =
        std::function<QDialog*(CoordinatorModel& model, const std::optional<DeviceProfile>& editing, QWidget* parent)>;

    // The coordinator's model must outlive the view; so must the update model.
    MainWindowView(CoordinatorModel& model, UpdateModel& updates, std::shared_ptr<DesktopServices> desktop,
                   QWidget* parent = nullptr);
    ~MainWindowView() override;

    void setDeviceSheetFactory(DeviceSheetFactory factory);

    const std::optional<std::string>& selection() const { return selection_; }
    int sidebarWidth() const;
    bool isShowingDeviceList() const { return showingDeviceList_; }
    const std::optional<DeviceProfile>& editingProfile() const { return editingProfile_; }
    const std::optional<DeviceProfile>& profilePendingRemoval() const { return profilePendingRemoval_; }
    const std::optional<DeviceProfile>& renamingProfile() const { return renamingProfile_; }

    // The row context menu for a profile: "Edit…" (only while its bridge is not running),
    // "Rename", "Remove". The caller owns it and pops it up.
    QMenu* contextMenu(const std::string& profileID);
    // What the actions of the menu and the add button do.
    void showAddDevice();
    void editProfile(const std::string& profileID);
    void renameProfile(const std::string& profileID);
    void confirmRemoval(const std::string& profileID);
    // The user picked a row.
    void select(const std::string& profileID);

    // Runs the delayed up-arrow press: 1.0 s from now, to the key window's focus widget.
    void forceSidebarFirstPaint();
    // The timer of that press (tests stop the one that showing the view started).
    QTimer* firstPaintTimer() const { return firstPaintTimer_; }

    // The parts, for tests and the screenshot scenes.
    DeviceList* deviceList() const { return list_; }
    EmptyStateView* sidebarEmptyState() const { return sidebarEmpty_; }
    EmptyStateView* detailPlaceholder() const { return placeholder_; }
    ProfileDetailView* detailPane() const { return pane_; }
    UpdateAvailableBanner* updateBanner() const { return banner_; }
    GlassButton* addButton() const { return addButton_; }
    PaneDivider* paneDivider() const;
    RemoveConfirmation* removeConfirmation() const { return removeConfirmation_; }
    RenameDialog* renameDialog() const { return renameDialog_; }
    QDialog* deviceSheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshBanner();
    void refreshDetail();
    void openSheet(const std::optional<DeviceProfile>& editing);
    void finishRemoval(bool remove);
    void finishRename(bool save);
    static void sendFirstPaintKeyPress();

    CoordinatorModel& model_;
    UpdateModel& updates_;
    std::shared_ptr<DesktopServices> desktop_;
    DeviceSheetFactory sheetFactory_;

    std::optional<std::string> selection_;
    bool showingDeviceList_ = false;
    std::optional<DeviceProfile> editingProfile_;
    std::optional<DeviceProfile> profilePendingRemoval_;
    std::optional<DeviceProfile> renamingProfile_;
    QString renameText_;
    bool applyingChrome_ = false;

    UpdateAvailableBanner* banner_;
    Divider* bannerDivider_;
    GlassBackdrop* sidebar_;
    GlassButton* addButton_;
    QStackedWidget* sidebarStack_;
    EmptyStateView* sidebarEmpty_;
    DeviceList* list_;
    PaneSplitter* panes_;
    QStackedWidget* detailStack_;
    EmptyStateView* placeholder_;
    QPointer<ProfileDetailView> pane_;
    QPointer<RemoveConfirmation> removeConfirmation_;
    QPointer<RenameDialog> renameDialog_;
    QPointer<QDialog> sheet_;
    QTimer* firstPaintTimer_;
};

}  // namespace orvanta::ui
