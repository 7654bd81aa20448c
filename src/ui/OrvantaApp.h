#pragma once

#include "ui/MainWindowScene.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSocketNotifier;

namespace orvanta {
class UpdateChecker;
}

namespace orvanta::ui {

// The application: owns the process's one update checker, builds the main window group,
// and ends the process when asked to quit. Lives on the GUI thread with the main queue
// installed.
class OrvantaApp final : public QObject {
    Q_OBJECT

public:
    explicit OrvantaApp(QObject* parent = nullptr);
    ~OrvantaApp() override;

    // Shows the main window at launch.
    void start();
    // Shows the main window, opening a new one when none is open (a later start of the
    // program, the tray's way in), and brings it to the front.
    void showMainWindow();
    // The main window now open, if any.
    MainWindowScene* mainWindow() const { return mainWindow_; }

    // Ends the process: the log flushed, bridges left as they are, no destructors run.
    [[noreturn]] void quit();

private:
    void runLaunchTask();

    std::shared_ptr<UpdateChecker> updateChecker_;
    QPointer<MainWindowScene> mainWindow_;
    QSocketNotifier* terminationNotifier_ = nullptr;
};

}  // namespace orvanta::ui
