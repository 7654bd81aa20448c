#include "ui/menubar/MenuBarView.h"

#include "support/UiTest.h"
#include "ui/design/Divider.h"
#include "ui/design/EmptyStateView.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusIcon.h"
#include "ui/design/Switch.h"
#include "ui/menubar/MenuBarPopup.h"
#include "ui/menubar/ProfileRow.h"
#include "ui/menubar/TrayContextMenu.h"
#include "ui/menubar/UpdateBanner.h"
#include "ui/models/StatusPresentation.h"
#include "ui/sheet/DeviceListView.h"

#include <QTest>

using namespace orvanta;

namespace {

class MenuBarViewTest : public test::UiTest {
protected:
    void TearDown() override {
        view.reset();
        UiTest::TearDown();
    }

    ui::MenuBarView& make() {
        view = std::make_unique<ui::MenuBarView>(
            *model, *updates, *desktop, ui::MenuBarView::Actions{[this] { ++settingsOpened; }, [this] { ++quits; }});
        QObject::connect(view.get(), &ui::MenuBarView::dismissRequested, [this] { ++dismissals; });
        view->show();
        view->resize(view->sizeHint());
        settle();  // lays the rows out
        return *view;
    }
    QList<ui::ProfileRow*> rows() const { return view->findChildren<ui::ProfileRow*>(); }
    QList<ui::Divider*> rowDividers() const {
        QList<ui::Divider*> result;
        for (auto* divider : view->findChildren<ui::Divider*>())
            if (divider->leadingIndent() == 54 && divider->isVisibleTo(view.get())) result << divider;
        return result;
    }
    template <class T>
    T* child(const QString& name) const {
        auto* found = view->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    std::unique_ptr<ui::MenuBarView> view;
    int settingsOpened = 0, quits = 0, dismissals = 0;
};

TEST_F(MenuBarViewTest, NoDevicesShowsTheEmptyStateAndRowsHaveDividersBetweenThem) {
    make();
    auto* empty = child<ui::EmptyStateView>("emptyState");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "No device added yet");
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QString::fromUtf8("Add Device\u2026"));
    EXPECT_FALSE(child<QWidget>("addDevice")->isVisible());

    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        coordinator->storedProfiles.clear();
        for (int i = 0; i < count; ++i)
            coordinator->storedProfiles.push_back(
                profile("Phone " + std::to_string(i), "p" + std::to_string(i) + ".local"));
        publish();
        EXPECT_TRUE(processUntil([&] { return rows().size() == count; }));
        EXPECT_EQ(rowDividers().size(), count - 1);
        EXPECT_FALSE(empty->isVisible());
        EXPECT_TRUE(child<QWidget>("addDevice")->isVisible());
    }
}

TEST_F(MenuBarViewTest, RowsShowTheirStatusAndTheHeaderTheOverallOne) {
    coordinator->storedProfiles = {profile("Off", "a.local"), profile("Pairing", "b.local"),
                                   profile("Broken", "c.local"), profile("On", "d.local")};
    const auto& stored = coordinator->storedProfiles;
    coordinator->statuses = {{stored[1].id(), BridgeStatus::pairing()},
                             {stored[2].id(), BridgeStatus::error("Port ping failed. " + std::string(200, 'x'))},
                             {stored[3].id(), BridgeStatus::on()}};
    make();
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 4);
    struct Expected {
        QString text;
        BridgeStatus status;
        bool switchOn;
    };
    const Expected expected[] = {
        {"Off", BridgeStatus::off(), false},
        {QString::fromUtf8("Pairing\u2026"), BridgeStatus::pairing(), true},
        {"Error: Port ping failed. " + QString(200, 'x'), coordinator->statuses[stored[2].id()], false},
        {"Bridge active", BridgeStatus::on(), true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i]->statusLabel()->text(), expected[i].text);
        EXPECT_TRUE(shown[i]->statusLabel()->isElided());
        EXPECT_EQ(shown[i]->statusIcon()->look(), ui::StatusPresentation::of(expected[i].status));
        EXPECT_EQ(shown[i]->bridgeSwitch()->isChecked(), expected[i].switchOn);
    }
    EXPECT_EQ(view->findChild<ui::StatusBadge*>()->text(), "Bridge active");

    // A status change moves a switch without acting on it.
    coordinator->statuses.erase(stored[3].id());
    publish();
    EXPECT_FALSE(shown[3]->bridgeSwitch()->isChecked());
    EXPECT_EQ(view->findChild<ui::StatusBadge*>()->text(), QString::fromUtf8("Pairing\u2026"));
    EXPECT_TRUE(coordinator->callsOf("startBridge").empty());
    EXPECT_TRUE(coordinator->callsOf("stopBridge").empty());
}

TEST_F(MenuBarViewTest, AMarkupNameAndErrorReadLiterallyInTheRowAndItsTooltips) {
    coordinator->storedProfiles = {profile("<img src=x>", "a.local")};
    coordinator->statuses = {{coordinator->storedProfiles[0].id(), BridgeStatus::error("<b>down</b>")}};
    make();
    const auto* row = rows().at(0);
    EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->nameLabel()->text(), "<img src=x>");
    EXPECT_EQ(row->nameLabel()->toolTip(), ui::plainTextToolTip("<img src=x>"));
    EXPECT_EQ(row->statusLabel()->toolTip(), ui::plainTextToolTip("Error: <b>down</b>"));
}

TEST_F(MenuBarViewTest, TheSwitchStartsWithAScanAndStopsTheProfileAsStoredNow) {
    coordinator->storedProfiles = {profile("Phone", "a.local")};
    make();
    coordinator->storedProfiles[0].remotePairingPort = 50001;  // found by a scan since
    auto* control = rows().at(0)->bridgeSwitch();
    QTest::mouseClick(control, Qt::LeftButton);

    ASSERT_EQ(coordinator->callsOf("startBridge").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("startBridge")[0].profile, coordinator->storedProfiles[0]);
    EXPECT_EQ(coordinator->callsOf("startBridge")[0].text, "true");

    coordinator->statuses[coordinator->storedProfiles[0].id()] = BridgeStatus::pairing();
    publish();
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("stopBridge").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("stopBridge")[0].profile, coordinator->storedProfiles[0]);
}

TEST_F(MenuBarViewTest, TheConsoleShowsTheNewestTwentyUserLines) {
    make();
    auto* console = child<ui::LogConsole>("recentLogs");
    EXPECT_TRUE(console->isShowingPlaceholder());
    for (int i = 1; i <= 25; ++i) coordinator->logs().user("line " + std::to_string(i));
    publish();
    QStringList expected;
    for (int i = 6; i <= 25; ++i) expected << "line " + QString::number(i);
    EXPECT_EQ(console->lines(), expected);
    EXPECT_EQ(ui::MenuBarView::newestLines({"a", "a"}), (QStringList{"a", "a"}));
}

TEST_F(MenuBarViewTest, AnUpdateShowsItsBannerWhichOpensTheDownload) {
    make();
    auto* banner = child<ui::UpdateBanner>("updateBanner");
    EXPECT_FALSE(banner->isVisible());
    const int dividers = static_cast<int>(view->findChildren<ui::Divider*>().size());
    auto visibleDividers = [&] {
        int n = 0;
        for (auto* divider : view->findChildren<ui::Divider*>()) n += divider->isVisible();
        return n;
    };
    const int before = visibleDividers();
    EXPECT_LT(before, dividers);

    updates->update =
        UpdateChecker::Update{"1.4.0", "https://orvanta.example/get/1.4.0", "https://orvanta.example/notes"};
    updates->publish();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(visibleDividers(), before + 1);
    EXPECT_EQ(banner->headline(), "Version 1.4.0 is available");
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(desktop->openedLinks, std::vector<std::string>{"https://orvanta.example/get/1.4.0"});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(MenuBarViewTest, AddDeviceOpensOneTopLevelSheetAndTheFooterActsAtOnce) {
    make();
    QTest::mouseClick(child<ui::EmptyStateView>("emptyState")->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(view->isShowingDeviceList());
    ui::DeviceListView* sheet = view->deviceList();
    EXPECT_EQ(sheet->parentWidget(), nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::NonModal);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isEditing());
    EXPECT_EQ(coordinator->callsOf("startDiscovery").size(), 1u);

    coordinator->storedProfiles = {profile("Phone", "a.local")};
    publish();
    QTest::mouseClick(child<ui::PlainButton>("addDevice"), Qt::LeftButton);
    EXPECT_EQ(view->deviceList(), sheet);
    EXPECT_EQ(dismissals, 2);

    sheet->reject();
    EXPECT_TRUE(processUntil([&] { return !view->isShowingDeviceList(); }));

    QTest::mouseClick(child<ui::PlainButton>("settings"), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(dismissals, 3);
    QTest::mouseClick(child<ui::PlainButton>("quit"), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(coordinator->callsOf("stopBridge").empty());
}

TEST(MenuBarPopupPlacementTest, UnderTheIconAboveItAtTheCursorAndAlwaysOnScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize popup(360, 500);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint cursor;
        QPoint expected;
    };
    const Case cases[] = {
        {"panel at the top", QRect(1000, 0, 24, 24), {}, QPoint(832, 28)},
        {"panel at the bottom", QRect(1000, 1056, 24, 24), {}, QPoint(832, 552)},
        {"icon at the right edge", QRect(1900, 0, 20, 24), {}, QPoint(1560, 28)},
        {"no geometry: the cursor", QRect(), QPoint(100, 300), QPoint(0, 304)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::MenuBarPopup::placement(popup, c.anchor, c.cursor, screen), c.expected);
    }
}

TEST_F(MenuBarViewTest, ThePopupOpensAndClosesOnTheIconAndClosesForAnAction) {
    ui::MenuBarPopup popup(*model, *updates, *desktop, {[this] { ++settingsOpened; }, [] {}});
    popup.toggle(QRect(100, 0, 24, 24));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.view()->width(), 360);
    popup.toggle(QRect(100, 0, 24, 24));
    EXPECT_FALSE(popup.isVisible());

    QTest::qWait(350);  // past the guard that takes a second activation for the same click
    popup.toggle(QRect());
    ASSERT_TRUE(popup.isVisible());
    QTest::mouseClick(popup.findChild<ui::PlainButton*>("settings"), Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MenuBarViewTest, TheTrayMenuOpensTheWindowTheSettingsOrQuits) {
    QStringList done;
    ui::TrayContextMenu menu({[&] { done << "open"; }, [&] { done << "settings"; }, [&] { done << "quit"; }});
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        texts << action->text();
        action->trigger();
    }
    EXPECT_EQ(texts, (QStringList{"Open Orvanta", QString::fromUtf8("Settings\u2026"), "Quit"}));
    EXPECT_EQ(done, (QStringList{"open", "settings", "quit"}));
}

}  // namespace
