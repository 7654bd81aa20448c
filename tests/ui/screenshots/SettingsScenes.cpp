// The settings window: first opened, nothing stored; the whole column with devices, counts,
// an error and an update on offer; scrolled to its end; a launch at login that failed.
#include "screenshots/Scene.h"

#include "support/SampleProfiles.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include <system_error>

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

// Launch at login as the picture wants it; the machine's own login items are not touched.
LoginItemControl loginItem(bool enabled) {
    return {[] {}, [] {}, [enabled] { return enabled; }};
}

ORVANTA_SCENE("settings", QSize(460, 480), [](SceneContext& context) -> QWidget* {
    context.coordinator.binaryPaths = {{"tailscale", "/usr/bin/tailscale"}, {"netbird", "/usr/bin/netbird"}};
    return new SettingsView(context.model, context.updates, *context.desktop, loginItem(false));
});

ORVANTA_SCENE("settings-full", QSize(460, 1240), [](SceneContext& context) -> QWidget* {
    auto& coordinator = context.coordinator;
    coordinator.binaryPaths = {{"tailscale", "/Applications/Tailscale.app/Contents/MacOS/Tailscale"},
                               {"netbird", "/usr/bin/netbird"}};
    coordinator.devices = {{"tailscale", {{"rilos-iphone", {"100.101.102.103"}, true}}}, {"netbird", {}}};
    coordinator.storedProfiles = {
        test::sampleProfile("Rilo's iPhone", "rilos-iphone.local"),
        test::sampleProfile("Test iPhone 15 Pro Max with a very long name indeed", "test-15.local", "manual"),
    };
    coordinator.sendResult = "Mail composer unavailable \u2014 zip revealed in the file manager.";
    context.updates.update =
        UpdateChecker::Update{"1.4.0", "https://orvanta.app/download", "https://orvanta.app/notes"};
    context.publish();
    auto* view = new SettingsView(context.model, context.updates, *context.desktop, loginItem(true));
    view->setMinimumHeight(1240);
    // The support button as the user presses it: the banner shows what came back.
    if (auto* send = view->findChild<QAbstractButton*>("sendDiagnostics")) send->click();
    return view;
});

ORVANTA_SCENE("settings-up-to-date", QSize(460, 480), [](SceneContext& context) -> QWidget* {
    context.updates.checkedSuccessfully = true;
    context.coordinator.storedProfiles = {test::sampleProfile("Rilo's iPhone", "rilos-iphone.local")};
    context.publish();
    auto* view = new SettingsView(context.model, context.updates, *context.desktop, loginItem(false));
    return view;
});

// Scrolled to the end as the user reads on: "No saved devices." and "Up to date".
ORVANTA_SCENE(
    "settings-end", QSize(460, 480),
    [](SceneContext& context) -> QWidget* {
        context.updates.checkedSuccessfully = true;
        context.publish();
        return new SettingsView(context.model, context.updates, *context.desktop, loginItem(false));
    },
    [](QWidget* view) {
        auto* scroll = view->findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });

// Launch at login refused by the desktop: the red banner, and the box back to off.
ORVANTA_SCENE(
    "settings-login-failure", QSize(460, 480),
    [](SceneContext& context) -> QWidget* {
        LoginItemControl failing{[] {
                                     throw std::system_error(EACCES, std::generic_category(),
                                                             "Could not write ~/.config/autostart/orvanta.desktop");
                                 },
                                 [] {}, [] { return false; }};
        return new SettingsView(context.model, context.updates, *context.desktop, std::move(failing));
    },
    [](QWidget* view) {
        view->findChild<QAbstractButton*>("launchAtLogin")->click();
        auto* scroll = view->findChild<QScrollArea*>();
        QWidget* banner = view->findChild<QWidget*>("errorBanner");
        scroll->ensureWidgetVisible(banner, 0, 24);
    });

}  // namespace
}  // namespace orvanta::screenshots
