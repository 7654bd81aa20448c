// The menu-bar popup: no device yet; three devices in three states with long log lines; an
// update on offer; more log lines than it shows.
#include "screenshots/Scene.h"

#include "support/SampleProfiles.h"
#include "ui/menubar/MenuBarPopup.h"

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

// The popup window as the tray icon opens it, its edge included.
MenuBarPopup* popup(SceneContext& context) {
    return new MenuBarPopup(context.model, context.updates, *context.desktop, {[] {}, [] {}});
}

void threeDevices(SceneContext& context) {
    auto& coordinator = context.coordinator;
    coordinator.storedProfiles = {
        test::sampleProfile("Rilo's iPhone", "rilos-iphone.local"),
        test::sampleProfile("Work phone", "work-phone.local", "netbird"),
        test::sampleProfile("Test iPhone 15 Pro Max with a very long name indeed", "test-15.local", "manual"),
    };
    coordinator.statuses = {
        {"rilos-iphone.local#tailscale", BridgeStatus::on()},
        {"work-phone.local#netbird", BridgeStatus::pairing()},
        {"test-15.local#manual",
         BridgeStatus::error("test-15.local is still live on the local network; switch Wi-Fi off on the phone or wait "
                             "until it has left.")},
    };
    coordinator.logStore->user("Bridging to \u201cRilo's iPhone\u201d");
    coordinator.logStore->user("Bridge is successful.");
    coordinator.logStore->user(
        "Connection error: The iPhone is still on this network. Turn its Wi-Fi off or "
        "move it away, then switch the bridge on again.");
    coordinator.logStore->user("Port ping failed.");
}

ORVANTA_SCENE("menubar-empty", QSize(), [](SceneContext& context) -> QWidget* { return popup(context); });

ORVANTA_SCENE("menubar-devices", QSize(), [](SceneContext& context) -> QWidget* {
    threeDevices(context);
    context.publish();
    return popup(context);
});

ORVANTA_SCENE("menubar-update", QSize(), [](SceneContext& context) -> QWidget* {
    threeDevices(context);
    context.updates.update =
        UpdateChecker::Update{"1.4.0", "https://orvanta.app/download", "https://orvanta.app/notes"};
    context.publish();
    return popup(context);
});

// 25 lines logged: the console shows the newest 20 and its scroll bar.
ORVANTA_SCENE("menubar-many-logs", QSize(), [](SceneContext& context) -> QWidget* {
    threeDevices(context);
    for (int line = 1; line <= 21; ++line)
        context.coordinator.logStore->user("Port ping succeeded (" + std::to_string(line) + ").");
    context.publish();
    return popup(context);
});

}  // namespace
}  // namespace orvanta::screenshots
