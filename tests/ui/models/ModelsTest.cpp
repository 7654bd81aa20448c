#include "ui/models/CoordinatorModel.h"

#include "logging/AppLogStore.h"
#include "support/UiTest.h"
#include "ui/models/OpenDownloadAction.h"

#include <QSignalSpy>

using namespace orvanta;
using namespace orvanta::ui;

namespace {

class ModelsTest : public test::UiTest {};

TEST_F(ModelsTest, CoordinatorModelSignalsEachPublishAndReadsTheStateNow) {
    QSignalSpy changed(model.get(), &CoordinatorModel::changed);
    coordinator->storedProfiles = {profile("Phone", "phone.local")};
    coordinator->statuses[coordinator->storedProfiles[0].id()] = BridgeStatus::on();
    coordinator->logStore->user("Bridge is successful.");
    publish();
    ASSERT_TRUE(processUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(model->status("phone.local#tailscale"), BridgeStatus::on());
    EXPECT_EQ(model->status("other#"), BridgeStatus::off());
    EXPECT_EQ(model->profile("phone.local#tailscale")->displayName, "Phone");
    EXPECT_FALSE(model->profile("gone#").has_value());
    EXPECT_EQ(model->userLines(), QStringList{"Bridge is successful."});

    // Dropping the model ends its subscription.
    const int seen = changed.count();
    model.reset();
    publish();
    EXPECT_EQ(changed.count(), seen);
}

TEST_F(ModelsTest, OperationsByIdActOnTheProfileAsStoredNowAndLeaveAGoneOneAlone) {
    auto stored = profile("Phone", "phone.local");
    coordinator->storedProfiles = {stored};
    // A scan found a new port after the view last drew.
    coordinator->storedProfiles[0].remotePairingPort = 50123;
    const DeviceProfile now = coordinator->storedProfiles[0];
    const std::string id = stored.id();

    model->setBridgeRunning(id, true);
    model->setBridgeRunning(id, false);
    model->diagnose(id);
    model->rename(id, " \n New name\t");
    model->rename(id, "  \n ");  // blank: nothing saved
    model->deleteProfile(id);
    model->clearUserLines();
    DeviceProfile renamed = now;
    renamed.displayName = "New name";
    EXPECT_EQ(coordinator->calls, (std::vector<test::FakeCoordinator::Call>{{"startBridge", now, "true"},
                                                                            {"stopBridge", now, ""},
                                                                            {"diagnose", now, ""},
                                                                            {"saveProfile", renamed, "true"},
                                                                            {"deleteProfile", now, ""}}));

    coordinator->calls.clear();
    coordinator->storedProfiles.clear();
    model->setBridgeRunning(id, true);
    model->diagnose(id);
    model->rename(id, "Name");
    model->deleteProfile(id);
    EXPECT_TRUE(coordinator->calls.empty());
}

TEST_F(ModelsTest, OpenDownloadOpensTheDownloadLinkAndIgnoresTheResult) {
    desktop->openLinkResult = false;
    openDownload(*desktop, {"2.0.0", "https://orvanta.app/download", "https://orvanta.app/notes"});
    EXPECT_EQ(desktop->openedLinks, std::vector<std::string>{"https://orvanta.app/download"});
}

}  // namespace
