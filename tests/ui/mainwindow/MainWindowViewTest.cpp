#include "ui/mainwindow/MainWindowView.h"

#include "logging/AppLogStore.h"
#include "support/UiTest.h"
#include "ui/design/Colors.h"
#include "ui/design/EmptyStateView.h"
#include "ui/design/GlassButton.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PushButton.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/PaneDivider.h"
#include "ui/mainwindow/RenameDialog.h"
#include "ui/mainwindow/UpdateAvailableBanner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace orvanta;
using namespace orvanta::ui;

namespace {

const std::string phoneID = "phone.local#tailscale";
const std::string workID = "work.local#netbird";
const std::string oldID = "old.local#manual";

// Counts the up-arrow presses and releases a widget receives.
class UpKeys : public QObject {
public:
    int pressed = 0;
    int released = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) ++pressed;
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) ++released;
        return false;
    }
};

class MainWindowViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = std::make_unique<MainWindowView>(*model, *updates, desktop);
        view->setDeviceSheetFactory(
            [this](CoordinatorModel&, const std::optional<DeviceProfile>& editing, QWidget* parent) {
                sheetRequests.push_back(editing);
                return new QDialog(parent);
            });
        view->resize(1000, 700);
        view->show();
        // Tests that want the delayed up-arrow press ask for it.
        view->firstPaintTimer()->stop();
    }
    void TearDown() override {
        view.reset();
        UiTest::TearDown();
    }
    void storeThree() {
        coordinator->storedProfiles = {profile("Phone", "phone.local"), profile("Work", "work.local", "netbird"),
                                       profile("Old", "old.local", "manual")};
        publish();
    }
    QAction* action(QMenu* menu, const QString& text) {
        for (QAction* item : menu->actions())
            if (item->text() == text) return item;
        return nullptr;
    }
    QPushButton* button(RemoveConfirmation* box, const QString& text) {
        for (QPushButton* item : box->findChildren<QPushButton*>())
            if (item->text() == text) return item;
        return nullptr;
    }

    std::unique_ptr<MainWindowView> view;
    std::vector<std::optional<DeviceProfile>> sheetRequests;
};

TEST_F(MainWindowViewTest, EmptyStatesAndTheAddSheet) {
    EmptyStateView* empty = view->sidebarEmptyState();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "No device added yet");
    EXPECT_EQ(empty->message(), "Add an iPhone to bridge it over your mesh network.");
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QString::fromUtf8("Add Device\u2026"));
    EXPECT_TRUE(view->detailPlaceholder()->isVisible());
    EXPECT_EQ(view->detailPlaceholder()->title(), "Select a device");
    EXPECT_EQ(view->detailPlaceholder()->actionButton(), nullptr);
    EXPECT_EQ(view->addButton()->toolTip(), "Pair a new iPhone");
    EXPECT_GE(view->minimumSize().width(), 760);
    EXPECT_GE(view->minimumSize().height(), 480);

    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    ASSERT_EQ(sheetRequests.size(), 1u);
    EXPECT_FALSE(sheetRequests[0].has_value()) << "add mode";
    EXPECT_TRUE(view->isShowingDeviceList());
    ASSERT_NE(view->deviceSheet(), nullptr);
    EXPECT_EQ(view->deviceSheet()->windowModality(), Qt::WindowModal);
    view->deviceSheet()->reject();
    EXPECT_FALSE(view->isShowingDeviceList());
    EXPECT_TRUE(processUntil([&] { return view->deviceSheet() == nullptr; })) << "the sheet deletes itself";
}

TEST_F(MainWindowViewTest, RowsShowNamesStatusTextsAndTheRunningTooltip) {
    storeThree();
    coordinator->statuses = {
        {phoneID, BridgeStatus::on()}, {workID, BridgeStatus::pairing()}, {oldID, BridgeStatus::error("")}};
    publish();
    const auto rows = view->deviceList()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(DeviceList::nameText(rows[0]), "Phone");
    EXPECT_EQ(DeviceList::statusText(rows[0]), "Bridge active");
    EXPECT_EQ(DeviceList::statusText(rows[1]), QString::fromUtf8("Pairing\u2026"));
    EXPECT_EQ(DeviceList::statusText(rows[2]), "Error: ");
    EXPECT_EQ(rows[0]->toolTip(), "Stop the bridge before editing this device.");
    EXPECT_EQ(rows[1]->toolTip(), "Stop the bridge before editing this device.");
    EXPECT_TRUE(rows[2]->toolTip().isEmpty());
    EXPECT_FALSE(view->sidebarEmptyState()->isVisible());
    // The list has no background of its own: the sidebar's backdrop shows through it.
    EXPECT_FALSE(view->deviceList()->autoFillBackground());
    EXPECT_FALSE(view->deviceList()->viewport()->autoFillBackground());
}

TEST_F(MainWindowViewTest, EditIsOnlyOfferedWhileTheBridgeIsNotRunning) {
    storeThree();
    for (const auto& [status, editable] :
         std::vector<std::pair<BridgeStatus, bool>>{{BridgeStatus::on(), false},
                                                    {BridgeStatus::pairing(), false},
                                                    {BridgeStatus::off(), true},
                                                    {BridgeStatus::error("x"), true}}) {
        coordinator->statuses[phoneID] = status;
        publish();
        std::unique_ptr<QMenu> menu(view->contextMenu(phoneID));
        const QStringList texts = [&] {
            QStringList result;
            for (QAction* item : menu->actions()) result << item->text();
            return result;
        }();
        EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Edit\u2026"), "Rename", "Remove"}));
        EXPECT_EQ(action(menu.get(), QString::fromUtf8("Edit\u2026"))->isEnabled(), editable) << status;
        EXPECT_TRUE(action(menu.get(), "Rename")->isEnabled());
        EXPECT_TRUE(action(menu.get(), "Remove")->isEnabled());
    }

    // Edit opens the sheet for the profile as stored now.
    coordinator->storedProfiles[0].remotePairingPort = 50111;
    publish();
    std::unique_ptr<QMenu> menu(view->contextMenu(phoneID));
    action(menu.get(), QString::fromUtf8("Edit\u2026"))->trigger();
    ASSERT_EQ(sheetRequests.size(), 1u);
    ASSERT_TRUE(sheetRequests[0].has_value());
    EXPECT_EQ(sheetRequests[0]->remotePairingPort, 50111);
    EXPECT_EQ(view->editingProfile()->id(), phoneID);
    view->deviceSheet()->accept();
    EXPECT_FALSE(view->editingProfile().has_value());
}

TEST_F(MainWindowViewTest, RemoveConfirmationClearsOnlyItsOwnSelection) {
    storeThree();
    view->select(phoneID);

    // Removing another profile keeps the selection.
    view->confirmRemoval(workID);
    RemoveConfirmation* box = view->removeConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Remove Work?");
    EXPECT_EQ(box->title(), "Remove Work?") << "the title is in the text too";
    EXPECT_EQ(box->message(), "The profile and bridge settings will be permanently deleted. This can't be undone.");
    EXPECT_EQ(box->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    button(box, "Remove")->click();
    ASSERT_EQ(coordinator->callsOf("deleteProfile").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("deleteProfile")[0].profile->id(), workID);
    EXPECT_EQ(view->selection(), phoneID);
    EXPECT_FALSE(view->profilePendingRemoval().has_value());

    // Cancel removes nothing.
    processUntil([&] { return view->removeConfirmation() == nullptr; });
    view->confirmRemoval(phoneID);
    button(view->removeConfirmation(), "Cancel")->click();
    EXPECT_EQ(coordinator->callsOf("deleteProfile").size(), 1u);
    EXPECT_FALSE(view->profilePendingRemoval().has_value());

    // Removing the selected one clears the selection and shows the placeholder.
    processUntil([&] { return view->removeConfirmation() == nullptr; });
    view->confirmRemoval(phoneID);
    button(view->removeConfirmation(), "Remove")->click();
    EXPECT_EQ(coordinator->callsOf("deleteProfile").size(), 2u);
    EXPECT_FALSE(view->selection().has_value());
    EXPECT_TRUE(view->detailPlaceholder()->isVisible());
}

TEST_F(MainWindowViewTest, RenameTrimsAndSavesTheProfileAsStoredNow) {
    storeThree();
    view->select(phoneID);
    view->renameProfile(phoneID);
    RenameDialog* dialog = view->renameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Rename Device");
    EXPECT_EQ(dialog->text(), "Phone") << "filled with the current name";
    EXPECT_EQ(dialog->field()->placeholderText(), "Device name");
    // The bridge is switched on elsewhere while the alert is open.
    coordinator->storedProfiles[0].bridgeEnabled = true;
    publish();
    dialog->field()->setText("  Rilo's phone \n");
    dialog->saveButton()->click();
    ASSERT_EQ(coordinator->callsOf("saveProfile").size(), 1u);
    const auto saved = coordinator->callsOf("saveProfile")[0];
    EXPECT_EQ(saved.profile->displayName, "Rilo's phone");
    EXPECT_EQ(saved.profile->bridgeEnabled, std::optional(true)) << "not reverted to the copy taken at the start";
    EXPECT_EQ(saved.text, "true") << "announced";
    EXPECT_EQ(view->selection(), phoneID);
    EXPECT_FALSE(view->renamingProfile().has_value());

    // Blank names save nothing; so does a profile that went meanwhile.
    for (const QString& blank : {QString(), QString(" \n\t ")}) {
        processUntil([&] { return view->renameDialog() == nullptr; });
        view->renameProfile(phoneID);
        view->renameDialog()->field()->setText(blank);
        view->renameDialog()->saveButton()->click();
    }
    processUntil([&] { return view->renameDialog() == nullptr; });
    view->renameProfile(workID);
    coordinator->storedProfiles.erase(coordinator->storedProfiles.begin() + 1);
    publish();
    view->renameDialog()->field()->setText("Work 2");
    view->renameDialog()->saveButton()->click();
    EXPECT_EQ(coordinator->callsOf("saveProfile").size(), 1u);
}

TEST_F(MainWindowViewTest, AProfileGoneByAnotherPathLeavesNoRowSelected) {
    storeThree();
    view->select(workID);
    ASSERT_NE(view->detailPane(), nullptr);
    EXPECT_TRUE(DeviceList::isSelected(view->deviceList()->row(workID)));

    // "Delete Device" in the detail pane: the coordinator removes it and publishes.
    QTest::mouseClick(view->detailPane()->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("deleteProfile").size(), 1u);
    coordinator->storedProfiles.erase(coordinator->storedProfiles.begin() + 1);
    publish();

    EXPECT_EQ(view->selection(), workID) << "the old id stays";
    for (QListWidgetItem* row : view->deviceList()->rows())
        EXPECT_FALSE(DeviceList::isSelected(row)) << DeviceList::nameText(row).toStdString();
    EXPECT_EQ(view->detailPane(), nullptr);
    EXPECT_TRUE(view->detailPlaceholder()->isVisible());
    // The neighbour's pane is not shown, so its "Delete Device" cannot remove the wrong phone.
}

TEST_F(MainWindowViewTest, ARepublishUpdatesInPlace) {
    storeThree();
    view->select(phoneID);
    ProfileDetailView* pane = view->detailPane();
    QListWidgetItem* row = view->deviceList()->row(phoneID);
    QTest::mouseClick(pane->collapseButton(), Qt::LeftButton);
    ASSERT_FALSE(pane->isLogExpanded());
    view->deviceList()->setFocus();
    view->resize(900, 480);
    settle();
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int scrolled = scroll->verticalScrollBar()->value();

    for (int i = 0; i < 3; ++i) {
        coordinator->statuses[phoneID] = i % 2 ? BridgeStatus::pairing() : BridgeStatus::on();
        coordinator->logStore->user("line");
        publish();
    }
    EXPECT_EQ(view->detailPane(), pane);
    EXPECT_EQ(view->deviceList()->row(phoneID), row);
    EXPECT_FALSE(pane->isLogExpanded());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(view->deviceList()->hasFocus());
    EXPECT_EQ(DeviceList::statusText(row), "Bridge active");

    // Another selection builds a fresh pane with its log open; coming back opens it again.
    view->select(workID);
    EXPECT_TRUE(view->detailPane()->isLogExpanded());
    view->select(phoneID);
    EXPECT_TRUE(view->detailPane()->isLogExpanded());
}

TEST_F(MainWindowViewTest, ARepublishLeavesTheSidebarWhereTheUserScrolledIt) {
    for (int i = 0; i < 20; ++i)
        coordinator->storedProfiles.push_back(
            profile("Phone " + std::to_string(i), "p" + std::to_string(i) + ".local"));
    publish();
    view->select("p0.local#tailscale");
    settle();
    QScrollBar* bar = view->deviceList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());

    for (int i = 0; i < 2; ++i) {
        coordinator->statuses["p0.local#tailscale"] = i % 2 ? BridgeStatus::off() : BridgeStatus::pairing();
        publish();
    }
    EXPECT_EQ(bar->value(), bar->maximum()) << "the selected row is not scrolled back into view";

    // A new selection does bring its row into view.
    view->select("p1.local#tailscale");
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(MainWindowViewTest, TheBannerShowsOnlyWithAnUpdateAndOpensItsDownload) {
    EXPECT_FALSE(view->updateBanner()->isVisible());
    updates->update = UpdateChecker::Update{"1.4.0", "https://orvanta.app/download", "https://orvanta.app/notes"};
    updates->publish();
    ASSERT_TRUE(view->updateBanner()->isVisible());
    EXPECT_EQ(view->updateBanner()->headline(), "Orvanta 1.4.0 is available");
    QTest::mouseClick(view->updateBanner(), Qt::LeftButton);
    EXPECT_EQ(desktop->openedLinks, std::vector<std::string>{"https://orvanta.app/download"});

    updates->update.reset();
    updates->publish();
    EXPECT_FALSE(view->updateBanner()->isVisible());
}

TEST_F(MainWindowViewTest, TheDividerDragsWithinItsRange) {
    PaneDivider* strip = view->paneDivider();
    auto drag = [&](int dx) {
        const QPoint start = strip->mapToGlobal(strip->rect().center());
        auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            QMouseEvent event(type, strip->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(strip, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
        settle();
    };
    EXPECT_EQ(view->sidebarWidth(), 250);
    EXPECT_EQ(strip->width(), 8);
    EXPECT_EQ(strip->cursor().shape(), Qt::SplitHCursor);
    drag(500);
    EXPECT_EQ(view->sidebarWidth(), 400);
    drag(-100);
    EXPECT_EQ(view->sidebarWidth(), 300) << "a second drag starts from the width the first one left";
    drag(-500);
    EXPECT_EQ(view->sidebarWidth(), 200);
}

TEST_F(MainWindowViewTest, TheFirstPaintKeyPressLeavesAnEmptySelectionAndMovesAHeldOneUp) {
    storeThree();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    view->deviceList()->setFocus();
    ASSERT_TRUE(processUntil([&] { return view->deviceList()->hasFocus(); }));

    // Down and Up by hand: nothing selected, Down takes the first row, Up stays at the top.
    QTest::keyClick(view->deviceList(), Qt::Key_Down);
    EXPECT_EQ(view->selection(), phoneID);
    QTest::keyClick(view->deviceList(), Qt::Key_Up);
    EXPECT_EQ(view->selection(), phoneID);
    QTest::keyClick(view->deviceList(), Qt::Key_Down);
    EXPECT_EQ(view->selection(), workID);

    // The synthetic press, 1 s after showing: one row up from a held selection.
    view->forceSidebarFirstPaint();
    EXPECT_TRUE(processUntil([&] { return view->selection() == phoneID; }, std::chrono::seconds(5)));

    // With nothing selected it selects nothing.
    MainWindowView fresh(*model, *updates, desktop);
    fresh.show();
    EXPECT_TRUE(fresh.firstPaintTimer()->isActive()) << "showing the content asks for the press";
    fresh.firstPaintTimer()->stop();
    QApplication::setActiveWindow(&fresh);
    fresh.deviceList()->setFocus();
    UpKeys upKeys;
    fresh.deviceList()->installEventFilter(&upKeys);
    fresh.forceSidebarFirstPaint();
    ASSERT_TRUE(processUntil([&] { return upKeys.pressed == 1 && upKeys.released == 1; }, std::chrono::seconds(5)));
    EXPECT_FALSE(fresh.selection().has_value());
}

TEST_F(MainWindowViewTest, TheWindowIsPaintedInTheWindowFillInLightAndDark) {
    QMainWindow window;
    auto* content = new MainWindowView(*model, *updates, desktop);
    window.setCentralWidget(content);
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    QApplication::setPalette(light);
    window.show();
    settle();
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(236, 236, 236));

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    settle();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(30, 30, 30));
    EXPECT_GE(window.minimumSizeHint().width(), 760);
}

}  // namespace
