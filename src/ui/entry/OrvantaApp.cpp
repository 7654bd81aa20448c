#include "ui/entry/OrvantaApp.h"

#include "logging/AppLogStore.h"
#include "platform/MainQueue.h"
#include "platform/ProcessExit.h"
#include "platform/TerminationSignals.h"
#include "ui/desktop/QtDesktopServices.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/menubar/MenuBarPopup.h"
#include "ui/menubar/TrayContextMenu.h"
#include "ui/settings/SettingsView.h"

#include <QAction>
#include <QKeySequence>
#include <QSocketNotifier>

namespace orvanta::ui {

OrvantaApp::Services OrvantaApp::productionServices() {
    Services services;
    services.desktop = std::make_shared<QtDesktopServices>();
    services.coordinator = AppCoordinator::make(services.desktop);
    services.updateChecker = std::make_shared<UpdateChecker>();
    return services;
}

OrvantaApp::Services OrvantaApp::services(AppCoordinator::Dependencies coordinator, UpdateChecker::Settings updates) {
    Services services;
    if (!coordinator.desktop) coordinator.desktop = std::make_shared<QtDesktopServices>();
    services.desktop = coordinator.desktop;
    services.coordinator = AppCoordinator::make(std::move(coordinator));
    services.updateChecker = std::make_shared<UpdateChecker>(std::move(updates));
    return services;
}

OrvantaApp::OrvantaApp(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      coordinatorModel_(*services_.coordinator),
      updateModel_(services_.updateChecker),
      menuBarExtra_(coordinatorModel_, updateModel_) {
    if (!services_.desktop) services_.desktop = std::make_shared<QtDesktopServices>();
    // The menu-bar extra: a click opens its window under the icon; a host that only hands out
    // menus shows the context menu instead.
    popup_ = std::make_unique<MenuBarPopup>(coordinatorModel_, updateModel_, *services_.desktop,
                                            MenuBarView::Actions{
                                                .openSettings = [this] { showSettings(); },
                                                .quit = [this] { quit(); },
                                            });
    connect(&menuBarExtra_, &MenuBarExtra::clicked, popup_.get(), &MenuBarPopup::toggle);
    trayMenu_ = std::make_unique<TrayContextMenu>(TrayContextMenu::Actions{
        .openMainWindow = [this] { showMainWindow(); },
        .openSettings = [this] { showSettings(); },
        .quit = [this] { quit(); },
    });
    menuBarExtra_.trayIcon().setContextMenu(trayMenu_.get());

    // A session logging out (SIGTERM) or Ctrl+C in a terminal quits as the menu does.
    terminationNotifier_ = new QSocketNotifier(TerminationSignals::install(), QSocketNotifier::Read, this);
    connect(terminationNotifier_, &QSocketNotifier::activated, this, [this] {
        if (!TerminationSignals::drain().empty()) quit();
    });
}

OrvantaApp::~OrvantaApp() = default;

void OrvantaApp::showSettings() {
    if (!settings_) {
        settings_ = std::make_unique<SettingsView>(coordinatorModel_, updateModel_, *services_.desktop);
        // The application menu's Quit lives in the main window; the settings window answers
        // its shortcut too.
        auto* quitShortcut = new QAction(settings_.get());
        quitShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        connect(quitShortcut, &QAction::triggered, this, [this] { quit(); });
        settings_->addAction(quitShortcut);
    }
    settings_->present();
}

void OrvantaApp::start() { showMainWindow(); }

void OrvantaApp::showMainWindow() {
    if (!mainWindow_) {
        auto* content = new MainWindowView(coordinatorModel_, updateModel_, services_.desktop);
        mainWindow_ = new MainWindowScene(content, {
                                                       .openSettings = [this] { showSettings(); },
                                                       .quit = [this] { quit(); },
                                                   });
        connect(mainWindow_, &MainWindowScene::contentAppeared, this,
                [this, window = mainWindow_] { runLaunchTask(window); });
        mainWindow_->resize(960, 640);
    }
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void OrvantaApp::runLaunchTask(const QPointer<MainWindowScene>& window) {
    // Runs once the window's content has appeared; a window closed before then cancels it.
    // Both calls start their work on their first call of the process only.
    MainQueue::post([this, window] {
        if (!window || !window->isVisible()) return;
        services_.coordinator->restorePersistedBridges();
        services_.updateChecker->start();
    });
}

void OrvantaApp::quit() {
    services_.coordinator->logs().waitForFileWrites();
    ProcessExit::now(0);
}

}  // namespace orvanta::ui
