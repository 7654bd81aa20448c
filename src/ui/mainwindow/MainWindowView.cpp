#include "ui/mainwindow/MainWindowView.h"

#include "ui/design/Colors.h"
#include "ui/design/Divider.h"
#include "ui/design/EmptyStateView.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Label.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/Symbols.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/mainwindow/ClassicWindowChrome.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/PaneDivider.h"
#include "ui/mainwindow/PaneSplitter.h"
#include "ui/mainwindow/RemoveConfirmation.h"
#include "ui/mainwindow/RenameDialog.h"
#include "ui/mainwindow/UpdateAvailableBanner.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/OpenDownloadAction.h"
#include "ui/models/UpdateModel.h"
#include "ui/sheet/DeviceListView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace orvanta::ui {

namespace {

constexpr int initialSidebarWidth = 250;
constexpr int minimumSidebarWidth = 200;
constexpr int maximumSidebarWidth = 400;

}  // namespace

MainWindowView::MainWindowView(CoordinatorModel& model, UpdateModel& updates, std::shared_ptr<DesktopServices> desktop,
                               QWidget* parent)
    : QWidget(parent),
      model_(model),
      updates_(updates),
      desktop_(std::move(desktop)),
      sheetFactory_([](CoordinatorModel& model, const std::optional<DeviceProfile>& editing,
                       QWidget* parent) -> QDialog* { return new DeviceListView(model, editing, parent); }) {
    setMinimumSize(760, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    banner_ = new UpdateAvailableBanner;
    bannerDivider_ = new Divider;
    column->addWidget(banner_);
    column->addWidget(bannerDivider_);
    connect(banner_, &QAbstractButton::clicked, this, [this] {
        if (const auto update = updates_.available(); update && desktop_) openDownload(*desktop_, *update);
    });

    panes_ = new PaneSplitter;
    column->addWidget(panes_, 1);

    // Sidebar: header, hairline, the list or its empty state, on the backdrop.
    sidebar_ = new GlassBackdrop;
    sidebar_->setMinimumWidth(minimumSidebarWidth);
    sidebar_->setMaximumWidth(maximumSidebarWidth);
    auto* sidebarColumn = new QVBoxLayout(sidebar_);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    header->addWidget(new Label(QStringLiteral("Devices"), TextStyle::headline, ColorName::primary));
    header->addStretch(1);
    addButton_ = new GlassButton(SurfaceShape::circle(), QStringLiteral("plus"));
    addButton_->setFixedButtonSize(QSize(24, 24));
    addButton_->setSymbolSize(12);
    addButton_->setSymbolWeightBold(true);
    addButton_->setToolTip(QStringLiteral("Pair a new iPhone"));
    addButton_->setAccessibleName(QStringLiteral("Pair a new iPhone"));
    header->addWidget(addButton_);
    sidebarColumn->addLayout(header);
    sidebarColumn->addWidget(new Divider);
    sidebarStack_ = new QStackedWidget;
    sidebarEmpty_ =
        new EmptyStateView(QStringLiteral("iphone.and.arrow.forward"), QStringLiteral("No device added yet"),
                           QStringLiteral("Add an iPhone to bridge it over your mesh network."),
                           QStringLiteral("Add Device\u2026"), [this] { showAddDevice(); });
    list_ = new DeviceList;
    sidebarStack_->addWidget(sidebarEmpty_);
    sidebarStack_->addWidget(list_);
    sidebarColumn->addWidget(sidebarStack_, 1);
    panes_->addWidget(sidebar_);
    connect(addButton_, &QAbstractButton::clicked, this, &MainWindowView::showAddDevice);
    connect(list_, &DeviceList::selectionRequested, this, &MainWindowView::select);
    connect(list_, &DeviceList::contextMenuRequested, this, [this](const std::string& id, const QPoint& position) {
        QMenu* menu = contextMenu(id);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(position);
    });

    // Detail: the selected profile's pane, or the placeholder.
    detailStack_ = new QStackedWidget;
    auto* placeholderBackdrop = new GlassBackdrop;
    auto* placeholderColumn = new QVBoxLayout(placeholderBackdrop);
    placeholderColumn->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new EmptyStateView(
        QStringLiteral("sidebar.left"), QStringLiteral("Select a device"),
        QStringLiteral("Select a device from the list on the left to see its details, live status, and logs."));
    placeholderColumn->addWidget(placeholder_);
    detailStack_->addWidget(placeholderBackdrop);
    panes_->addWidget(detailStack_);
    // The sidebar starts 250 wide and keeps its width as the window resizes.
    panes_->setStretchFactor(0, 0);
    panes_->setStretchFactor(1, 1);
    panes_->setSizes({initialSidebarWidth, 1});

    firstPaintTimer_ = new QTimer(this);
    firstPaintTimer_->setSingleShot(true);
    firstPaintTimer_->setInterval(1000);
    connect(firstPaintTimer_, &QTimer::timeout, this, &MainWindowView::sendFirstPaintKeyPress);

    connect(&model_, &CoordinatorModel::changed, this, &MainWindowView::refresh);
    connect(&updates_, &UpdateModel::changed, this, &MainWindowView::refreshBanner);
    refresh();
    refreshBanner();
}

MainWindowView::~MainWindowView() = default;

void MainWindowView::setDeviceSheetFactory(DeviceSheetFactory factory) { sheetFactory_ = std::move(factory); }

void MainWindowView::refresh() {
    const auto& profiles = model_.profiles();
    list_->setProfiles(profiles, model_);
    list_->setSelection(selection_);
    sidebarStack_->setCurrentWidget(profiles.empty() ? static_cast<QWidget*>(sidebarEmpty_) : list_);
    refreshDetail();
}

void MainWindowView::refreshBanner() {
    const auto update = updates_.available();
    if (update) banner_->setUpdate(*update);
    banner_->setVisible(update.has_value());
    bannerDivider_->setVisible(update.has_value());
}

void MainWindowView::refreshDetail() {
    const std::optional<DeviceProfile> shown = selection_ ? model_.profile(*selection_) : std::nullopt;
    if (shown && pane_ && pane_->profileID() == shown->id()) return;  // the pane follows its profile itself
    if (pane_) {
        detailStack_->removeWidget(pane_);
        pane_->deleteLater();
        pane_ = nullptr;
    }
    if (!shown) {
        detailStack_->setCurrentIndex(0);
        return;
    }
    // Another profile: a fresh pane, its log open again.
    pane_ = new ProfileDetailView(model_, *shown);
    detailStack_->addWidget(pane_);
    detailStack_->setCurrentWidget(pane_);
}

void MainWindowView::select(const std::string& profileID) {
    if (selection_ == profileID) return;
    selection_ = profileID;
    list_->setSelection(selection_);
    refreshDetail();
}

QMenu* MainWindowView::contextMenu(const std::string& profileID) {
    auto* menu = new QMenu(this);
    const bool running = model_.status(profileID).isRunning();
    const QColor text = designColor(ColorName::primary);
    QAction* edit = menu->addAction(Symbols::icon(QStringLiteral("pencil"), text), QStringLiteral("Edit\u2026"));
    edit->setEnabled(!running);
    connect(edit, &QAction::triggered, this, [this, profileID] { editProfile(profileID); });
    QAction* rename = menu->addAction(Symbols::icon(QStringLiteral("textformat"), text), QStringLiteral("Rename"));
    connect(rename, &QAction::triggered, this, [this, profileID] { renameProfile(profileID); });
    QAction* remove =
        menu->addAction(Symbols::icon(QStringLiteral("trash"), designColor(ColorName::red)), QStringLiteral("Remove"));
    connect(remove, &QAction::triggered, this, [this, profileID] { confirmRemoval(profileID); });
    return menu;
}

void MainWindowView::showAddDevice() {
    if (sheet_) {
        sheet_->raise();
        return;
    }
    showingDeviceList_ = true;
    openSheet(std::nullopt);
}

void MainWindowView::editProfile(const std::string& profileID) {
    const auto current = model_.profile(profileID);
    // A bridge started since the menu opened: editing it now would pull the profile from under it.
    if (!current || model_.status(profileID).isRunning() || sheet_) return;
    editingProfile_ = current;
    openSheet(current);
}

void MainWindowView::openSheet(const std::optional<DeviceProfile>& editing) {
    QDialog* dialog = sheetFactory_ ? sheetFactory_(model_, editing, this) : nullptr;
    if (!dialog) {
        showingDeviceList_ = false;
        editingProfile_.reset();
        return;
    }
    sheet_ = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] {
        showingDeviceList_ = false;
        editingProfile_.reset();
    });
    dialog->open();
}

void MainWindowView::renameProfile(const std::string& profileID) {
    const auto current = model_.profile(profileID);
    if (!current || renameDialog_) return;
    renameText_ = qs(current->displayName);
    renamingProfile_ = current;
    auto* dialog = new RenameDialog(renameText_, this);
    renameDialog_ = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog->field(), &QLineEdit::textChanged, this, [this](const QString& text) { renameText_ = text; });
    connect(dialog, &QDialog::finished, this, [this](int result) { finishRename(result == QDialog::Accepted); });
    dialog->open();
}

void MainWindowView::finishRename(bool save) {
    const std::optional<DeviceProfile> renaming = std::exchange(renamingProfile_, std::nullopt);
    if (!save || !renaming) return;
    // The profile as stored now, so that a bridge switched or a port found while the alert
    // was open is kept; nothing when it went meanwhile or the name is blank.
    model_.rename(renaming->id(), renameText_);
}

void MainWindowView::confirmRemoval(const std::string& profileID) {
    const auto current = model_.profile(profileID);
    if (!current || removeConfirmation_) return;
    profilePendingRemoval_ = current;
    auto* box = new RemoveConfirmation(qs(current->displayName), this);
    removeConfirmation_ = box;
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this](int result) { finishRemoval(result == QDialog::Accepted); });
    box->open();
}

void MainWindowView::finishRemoval(bool remove) {
    const std::optional<DeviceProfile> pending = std::exchange(profilePendingRemoval_, std::nullopt);
    if (!remove || !pending) return;
    const std::string id = pending->id();
    model_.deleteProfile(id);
    if (selection_ == id) {
        selection_.reset();
        list_->setSelection(selection_);
        refreshDetail();
    }
}

int MainWindowView::sidebarWidth() const { return panes_->sizes().value(0); }

PaneDivider* MainWindowView::paneDivider() const { return static_cast<PaneDivider*>(panes_->handle(1)); }

void MainWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // the window manager restoring a window, not the content shown anew
    ClassicWindowChrome::apply(window());
    forceSidebarFirstPaint();
}

void MainWindowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || applyingChrome_ || !isVisible()) return;
    applyingChrome_ = true;
    ClassicWindowChrome::apply(window());
    applyingChrome_ = false;
}

void MainWindowView::forceSidebarFirstPaint() { firstPaintTimer_->start(); }

void MainWindowView::sendFirstPaintKeyPress() {
    QWidget* target = QApplication::activeWindow();
    if (!target) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isWindow() && window->isVisible()) {
                target = window;
                break;
            }
        }
    }
    if (!target || !target->isVisible()) return;
    // Delivered like the keyboard's own: press, then release, to whatever has focus.
    QPointer<QWidget> receiver = target->focusWidget() ? target->focusWidget() : target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
    if (!receiver) return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &release);
}

}  // namespace orvanta::ui
