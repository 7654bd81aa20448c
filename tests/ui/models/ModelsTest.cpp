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
    auto model = std::make_unique<CoordinatorModel>(*coordinator);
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

TEST_F(ModelsTest, OpenDownloadOpensTheDownloadLinkAndIgnoresTheResult) {
    desktop->openLinkResult = false;
    openDownload(*desktop, {"2.0.0", "https://orvanta.app/download", "https://orvanta.app/notes"});
    EXPECT_EQ(desktop->openedLinks, std::vector<std::string>{"https://orvanta.app/download"});
}

}  // namespace
