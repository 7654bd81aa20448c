#include "ui/detail/ProfileDetailView.h"

#include "app/UpdateChecker.h"
#include "logging/AppLogStore.h"
#include "platform/BuildInfo.h"
#include "support/UiTest.h"
#include "ui/design/FactRow.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PushButton.h"
#include "ui/design/SectionCard.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusIcon.h"
#include "ui/design/Switch.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/StatusPresentation.h"

#include <QMessageBox>
#include <QTest>

using namespace orvanta;
using namespace orvanta::ui;

namespace {

class ProfileDetailViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        stored = profile("Rilo's iPhone", "rilos-iphone.local");
        coordinator->storedProfiles = {stored};
        view = std::make_unique<ProfileDetailView>(*model, stored);
        view->resize(640, 900);
        view->show();
    }
    void TearDown() override {
        view.reset();
        UiTest::TearDown();
    }
    void setStatus(const BridgeStatus& status) {
        coordinator->statuses[stored.id()] = status;
        publish();
    }

    DeviceProfile stored;
    std::unique_ptr<ProfileDetailView> view;
};

TEST_F(ProfileDetailViewTest, HeaderShowsEachStatusAndTheSwitchReadsRunning) {
    struct Row {
        std::optional<BridgeStatus> status;  // none: no entry at all
        QString badge;
        bool switchOn;
    };
    const std::vector<Row> table{
        {std::nullopt, "Off", false},
        {BridgeStatus::pairing(), QString::fromUtf8("Pairing\u2026"), true},
        {BridgeStatus::on(), "Bridge active", true},
        {BridgeStatus::error("Could not read local IP (en0)"), "Error: Could not read local IP (en0)", false},
    };
    for (const auto& row : table) {
        coordinator->statuses.clear();
        if (row.status) coordinator->statuses[stored.id()] = *row.status;
        publish();
        const BridgeStatus shown = row.status.value_or(BridgeStatus::off());
        EXPECT_EQ(view->statusBadge()->text(), row.badge);
        EXPECT_EQ(view->deviceIcon()->look(), StatusPresentation::of(shown));
        EXPECT_EQ(view->bridgeSwitch()->isChecked(), row.switchOn) << shown;
    }
    EXPECT_TRUE(coordinator->calls.empty()) << "a status moving the switch calls nothing";
}

TEST_F(ProfileDetailViewTest, SwitchStartsOrStopsTheProfileAsStoredNow) {
    setStatus(BridgeStatus::error("Port ping failed."));
    // A scan found another port since the pane was built.
    coordinator->storedProfiles[0].remotePairingPort = 50123;
    publish();

    QTest::mouseClick(view->bridgeSwitch(), Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("startBridge").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("startBridge")[0].profile->remotePairingPort, 50123);
    EXPECT_EQ(coordinator->callsOf("startBridge")[0].text, "true") << "scanIfPortStale";
    // The switch stores nothing of its own: it shows the status until the coordinator reports.
    EXPECT_FALSE(view->bridgeSwitch()->isChecked());

    setStatus(BridgeStatus::pairing());
    EXPECT_TRUE(view->bridgeSwitch()->isChecked());
    QTest::mouseClick(view->bridgeSwitch(), Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("stopBridge").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("stopBridge")[0].profile->id(), stored.id());

    // A failing start turns the switch off without anyone clicking: no stop is written.
    setStatus(BridgeStatus::error("timedOut"));
    EXPECT_FALSE(view->bridgeSwitch()->isChecked());
    EXPECT_EQ(coordinator->callsOf("stopBridge").size(), 1u);
}

TEST_F(ProfileDetailViewTest, FactsAndProviderTitles) {
    struct Row {
        std::optional<std::string> providerID;
        QString title;
    };
    for (const auto& row : std::vector<Row>{
             {"manual", "Manual IP"}, {std::nullopt, "Tailscale"}, {"netbird", "Netbird"}, {"zerotier", "ZeroTier"}}) {
        DeviceProfile shown = stored;
        shown.providerID = row.providerID;
        shown.remotePairingPort = 0;
        coordinator->storedProfiles = {shown};
        ProfileDetailView pane(*model, shown);
        EXPECT_EQ(pane.providerCard()->title(), row.title);
        EXPECT_EQ(pane.portRow()->value(), "0");
        EXPECT_EQ(pane.rangeRow()->value(), QString::fromUtf8("55000\u201358000"));
    }
}

TEST_F(ProfileDetailViewTest, OutsideTextIsPlainAndFollowsTheStoredProfile) {
    coordinator->storedProfiles[0].displayName = "<img src=x> <b>Phone</b>";
    coordinator->storedProfiles[0].remotePairingPort = 62078;
    publish();
    EXPECT_EQ(view->nameLabel()->text(), "<img src=x> <b>Phone</b>");
    EXPECT_EQ(view->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->portRow()->value(), "62078");
    EXPECT_EQ(view->portRow()->valueLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ProfileDetailViewTest, LogCollapsesExpandsAndClears) {
    coordinator->logStore->user("Bridge is successful.");
    coordinator->logStore->user("Bridge is successful.");
    publish();
    EXPECT_EQ(view->logConsole()->rowCount(), 2);
    EXPECT_TRUE(view->isLogExpanded());
    EXPECT_EQ(view->collapseButton()->toolTip(), "Collapse");

    QTest::mouseClick(view->collapseButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isLogExpanded());
    EXPECT_FALSE(view->logCard()->isContentVisible());
    EXPECT_EQ(view->collapseButton()->toolTip(), "Expand");
    EXPECT_TRUE(processUntil([&] { return view->collapseButton()->symbolRotation() == -90.0; })) << "points right";

    // A new line keeps it collapsed.
    coordinator->logStore->user("Port ping failed.");
    publish();
    EXPECT_FALSE(view->isLogExpanded());
    EXPECT_EQ(view->logConsole()->rowCount(), 3);

    QTest::mouseClick(view->collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(view->isLogExpanded());
    EXPECT_TRUE(processUntil([&] { return view->collapseButton()->symbolRotation() == 0.0; }));

    EXPECT_EQ(view->clearLogButton()->toolTip(), "Clear log");
    QTest::mouseClick(view->clearLogButton(), Qt::LeftButton);
    EXPECT_TRUE(coordinator->logStore->userLines().empty());
    publish();
    EXPECT_TRUE(view->logConsole()->isShowingPlaceholder());
}

TEST_F(ProfileDetailViewTest, ScanAndDeleteActAtOnceOnTheStoredProfile) {
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    EXPECT_EQ(coordinator->callsOf("diagnose").size(), 2u) << "never disabled";

    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("deleteProfile").size(), 1u);
    EXPECT_EQ(*coordinator->callsOf("deleteProfile")[0].profile, stored);
    EXPECT_TRUE(view->findChildren<QMessageBox*>().isEmpty()) << "no dialog";
}

TEST_F(ProfileDetailViewTest, FooterShowsVersionAndBuildWithFallbacks) {
    EXPECT_EQ(ProfileDetailView::footerText("1.2.3", "45"), "Orvanta - v1.2.3 Build(45)");
    EXPECT_EQ(ProfileDetailView::footerText("", ""), "Orvanta - v0.0.0 Build(0)");
    EXPECT_EQ(view->footerLabel()->text(),
              ProfileDetailView::footerText(UpdateChecker::currentVersion(), buildinfo::buildNumber));
}

}  // namespace
