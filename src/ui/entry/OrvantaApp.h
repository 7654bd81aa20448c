#pragma once

#include "app/AppCoordinator.h"
#include "app/UpdateChecker.h"
#include "ui/entry/MainWindowScene.h"
#include "ui/entry/MenuBarExtra.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/UpdateCheckerModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSocketNotifier;

namespace orvanta::ui {

class MenuBarPopup;
class SettingsView;
class TrayContextMenu;

// The application: owns the process's one coordinator and one update checker and the one
// model of each that every view reads and acts through (the main window, the tray and the
// settings window, and the sheets they open), and ends the process when asked to quit.
// Lives on the GUI thread, with the main queue installed before it is built.
class OrvantaApp final : public QObject {
    Q_OBJECT

public:
    // What the app is made of; tests build it with stand-ins.
    struct Services {
        std::shared_ptr<DesktopServices> desktop;
        std::shared_ptr<AppCoordinatorInterface> coordinator;
        std::shared_ptr<UpdateChecker> updateChecker;
    };

    // The real coordinator and update checker on the user's desktop.
    static Services productionServices();
    // The same with the coordinator's dependencies (tools, folders, probes) and the update
    // checker's settings given; the desktop services fill in unless set.
    static Services services(AppCoordinator::Dependencies coordinator, UpdateChecker::Settings updates);

    explicit OrvantaApp(Services services, QObject* parent = nullptr);
    ~OrvantaApp() override;

    // Shows the main window at launch.
    void start();
    // Shows the main window, opening a new one when none is open (a later start of the
    // program, the tray's way in), and brings it to the front.
    void showMainWindow();
    // The main window now open, if any.
    MainWindowScene* mainWindow() const { return mainWindow_; }

    AppCoordinatorInterface& coordinator() const { return *services_.coordinator; }
    CoordinatorModel& coordinatorModel() { return coordinatorModel_; }
    UpdateChecker& updateChecker() const { return *services_.updateChecker; }
    MenuBarExtra& menuBarExtra() { return menuBarExtra_; }
    // The window the tray icon opens, and the menu of hosts that only give a menu.
    MenuBarPopup& menuBarPopup() const { return *popup_; }
    TrayContextMenu& trayMenu() const { return *trayMenu_; }

    // Shows the settings window (one for the life of the process) and brings it to the front.
    void showSettings();
    // The settings window, once it has been asked for.
    SettingsView* settingsWindow() const { return settings_.get(); }

    // Ends the process: the log flushed, bridges left as they are, no destructors run.
    [[noreturn]] void quit();

private:
    void runLaunchTask(const QPointer<MainWindowScene>& window);

    Services services_;
    // The views' door to the coordinator and the update checker, one each for every view.
    CoordinatorModel coordinatorModel_;
    UpdateCheckerModel updateModel_;
    MenuBarExtra menuBarExtra_;
    QPointer<MainWindowScene> mainWindow_;
    std::unique_ptr<MenuBarPopup> popup_;
    std::unique_ptr<TrayContextMenu> trayMenu_;
    std::unique_ptr<SettingsView> settings_;
    QSocketNotifier* terminationNotifier_ = nullptr;
};

}  // namespace orvanta::ui
