// The main window: no device, one device per status with a long name, an update on offer;
// on the screen with the window manager's title bar, a tooltip and the add-device sheet.
#include "screenshots/Scene.h"

#include "support/SampleProfiles.h"
#include "ui/entry/MainWindowScene.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

void storeEveryStatus(SceneContext& context) {
    auto& coordinator = context.coordinator;
    coordinator.storedProfiles = {
        test::sampleProfile("Rilo's iPhone", "rilos-iphone.local"),
        test::sampleProfile("Work phone", "work-phone.local", "netbird"),
        test::sampleProfile("Test iPhone 15 Pro Max with a very long name indeed", "test-15.local", "manual"),
        test::sampleProfile("Old SE", "old-se.local", "zerotier"),
    };
    coordinator.statuses = {
        {"rilos-iphone.local#tailscale", BridgeStatus::on()},
        {"work-phone.local#netbird", BridgeStatus::pairing()},
        {"old-se.local#zerotier",
         BridgeStatus::error("rilos-iphone.local is still live on the local network; switch Wi-Fi off on the phone "
                             "or wait until it has left.")},
    };
    coordinator.logStore->user("Bridging to \u201cRilo's iPhone\u201d");
    coordinator.logStore->user("Bridge is successful.");
    coordinator.logStore->user("Bridging to \u201cWork phone\u201d");
}

QWidget* window(MainWindowView* content) {
    auto* scene = new MainWindowScene(content, {[] {}, [] {}});
    scene->setWindowTitle(QStringLiteral("Orvanta"));
    return scene;
}

QWidget* mainWindow(SceneContext& context, const std::optional<std::string>& selection) {
    auto* view = new MainWindowView(context.model, context.updates, context.desktop);
    if (selection) view->select(*selection);
    return window(view);
}

// A dialog of the main window on its own; the window goes with it.
template <typename Open>
QWidget* dialogOf(SceneContext& context, Open open) {
    storeEveryStatus(context);
    context.publish();
    auto* view = new MainWindowView(context.model, context.updates, context.desktop);
    QWidget* dialog = open(*view);
    QObject::connect(dialog, &QObject::destroyed, view, &QObject::deleteLater);
    dialog->setParent(nullptr, dialog->windowFlags() & Qt::Popup ? Qt::Popup : Qt::Dialog);
    // A window manager's focus change may dismiss it before its picture: the tool shows it again.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

}  // namespace

ORVANTA_SCENE("main-remove-confirmation", QSize(), [](SceneContext& context) {
    return dialogOf(context, [](MainWindowView& view) -> QWidget* {
        view.confirmRemoval("test-15.local#manual");
        return view.removeConfirmation();
    });
});

ORVANTA_SCENE("main-row-menu-running", QSize(), [](SceneContext& context) {
    return dialogOf(context,
                    [](MainWindowView& view) -> QWidget* { return view.contextMenu("rilos-iphone.local#tailscale"); });
});

ORVANTA_SCENE("main-rename", QSize(), [](SceneContext& context) {
    return dialogOf(context, [](MainWindowView& view) -> QWidget* {
        view.renameProfile("rilos-iphone.local#tailscale");
        return view.renameDialog();
    });
});

ORVANTA_SCENE("main-empty", QSize(900, 600), [](SceneContext& context) { return mainWindow(context, std::nullopt); });

ORVANTA_SCENE("main-devices", QSize(1000, 760), [](SceneContext& context) {
    storeEveryStatus(context);
    context.publish();
    return mainWindow(context, "rilos-iphone.local#tailscale");
});

ORVANTA_SCENE("main-devices-focused", QSize(900, 600), [](SceneContext& context) {
    storeEveryStatus(context);
    context.publish();
    auto* view = new MainWindowView(context.model, context.updates, context.desktop);
    view->select("work-phone.local#netbird");
    QWidget* scene = window(view);
    // The list has the keyboard once the window is on screen.
    QTimer::singleShot(50, view, [view] {
        QApplication::setActiveWindow(view->window());
        view->deviceList()->setFocus();
    });
    return scene;
});

ORVANTA_SCENE("main-unselected", QSize(900, 600), [](SceneContext& context) {
    storeEveryStatus(context);
    context.publish();
    return mainWindow(context, std::nullopt);
});

ORVANTA_SCENE("main-update", QSize(1000, 760), [](SceneContext& context) {
    storeEveryStatus(context);
    context.updates.update =
        UpdateChecker::Update{"1.4.0", "https://orvanta.app/download", "https://orvanta.app/notes"};
    context.publish();
    return mainWindow(context, "old-se.local#zerotier");
});

ORVANTA_SCENE("main-minimum", QSize(760, 480), [](SceneContext& context) {
    storeEveryStatus(context);
    context.publish();
    return mainWindow(context, "test-15.local#manual");
});

ORVANTA_SCENE(
    "main-window-frame", QSize(1000, 700),
    [](SceneContext& context) {
        storeEveryStatus(context);
        context.publish();
        return mainWindow(context, "rilos-iphone.local#tailscale");
    },
    {}, true);

// A row's tooltip as the pointer resting on a running device shows it.
ORVANTA_SCENE(
    "main-tooltip", QSize(900, 600),
    [](SceneContext& context) {
        storeEveryStatus(context);
        context.publish();
        return mainWindow(context, "rilos-iphone.local#tailscale");
    },
    [](QWidget* window) {
        auto* view = window->findChild<MainWindowView*>();
        QWidget* list = view->deviceList();
        const QPoint point = list->mapToGlobal(QPoint(120, 40));
        QToolTip::showText(point, QStringLiteral("Stop the bridge before editing this device."), list);
    },
    true, 0);

// The add-device sheet over the window it belongs to.
ORVANTA_SCENE(
    "main-sheet", QSize(1000, 760),
    [](SceneContext& context) {
        storeEveryStatus(context);
        context.publish();
        return mainWindow(context, "rilos-iphone.local#tailscale");
    },
    [](QWidget* window) { window->findChild<MainWindowView*>()->showAddDevice(); }, true, 0);

}  // namespace orvanta::screenshots
