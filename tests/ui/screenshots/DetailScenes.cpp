// The device detail pane alone: one picture per status, a long name, the log collapsed.
#include "screenshots/Scene.h"

#include "logging/AppLogStore.h"
#include "support/SampleProfiles.h"
#include "ui/design/PlainButton.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/models/CoordinatorModel.h"

#include <QBoxLayout>

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

// The pane in a window of its own.
class DetailScene : public QWidget {
public:
    DetailScene(CoordinatorModel& model, const DeviceProfile& profile) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new ProfileDetailView(model, profile);
        layout->addWidget(pane);
    }
    ProfileDetailView* pane;
};

QWidget* detail(SceneContext& context, DeviceProfile profile, std::optional<BridgeStatus> status) {
    context.coordinator.storedProfiles = {profile};
    if (status) context.coordinator.statuses[profile.id()] = *status;
    context.coordinator.logStore->user("Bridging to \u201c" + profile.displayName + "\u201d");
    context.coordinator.logStore->user("Bridge is successful.");
    context.coordinator.logStore->user("Port ping succeeded.");
    context.coordinator.logStore->user(
        "Connection error: the phone did not answer on its RemotePairing port; check that the mesh VPN is "
        "connected on both ends.");
    context.publish();
    return new DetailScene(context.model, profile);
}

}  // namespace

ORVANTA_SCENE("detail-off", QSize(680, 1180), [](SceneContext& context) {
    auto profile = test::sampleProfile("Rilo's iPhone", "rilos-iphone.local");
    profile.remotePairingPort = 0;
    return detail(context, profile, std::nullopt);
});

ORVANTA_SCENE("detail-pairing", QSize(680, 760), [](SceneContext& context) {
    return detail(context, test::sampleProfile("Work phone", "work-phone.local", "netbird"), BridgeStatus::pairing());
});

ORVANTA_SCENE("detail-on", QSize(680, 760), [](SceneContext& context) {
    return detail(context, test::sampleProfile("Rilo's iPhone", "rilos-iphone.local"), BridgeStatus::on());
});

ORVANTA_SCENE("detail-error-long", QSize(560, 760), [](SceneContext& context) {
    auto profile = test::sampleProfile("Test iPhone 15 Pro Max with a very long name that does not fit",
                                       "a-very-long-bonjour-host-name-of-the-test-iphone-15-pro-max.local", "manual");
    profile.bonjourName = "Test iPhone 15 Pro Max with a very long name that does not fit (2)";
    return detail(context, profile,
                  BridgeStatus::error("a-very-long-bonjour-host-name.local is still live on the local network; switch "
                                      "Wi-Fi off on the phone or wait until it has left."));
});

ORVANTA_SCENE("detail-collapsed", QSize(680, 760), [](SceneContext& context) {
    auto* scene = static_cast<DetailScene*>(
        detail(context, test::sampleProfile("Old SE", "old-se.local", "zerotier"), BridgeStatus::off()));
    scene->pane->collapseButton()->click();
    return static_cast<QWidget*>(scene);
});

}  // namespace orvanta::screenshots
