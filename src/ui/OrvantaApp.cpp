#include "ui/OrvantaApp.h"

#include "app/UpdateChecker.h"
#include "platform/MainQueue.h"
#include "platform/ProcessExit.h"
#include "platform/TerminationSignals.h"
#include "ui/MainWindowScene.h"

#include <QLabel>
#include <QSocketNotifier>

namespace orvanta::ui {

OrvantaApp::OrvantaApp(QObject* parent) : QObject(parent), updateChecker_(std::make_shared<UpdateChecker>()) {
    // A session logging out (SIGTERM) or Ctrl+C in a terminal quits as the menu does.
    terminationNotifier_ = new QSocketNotifier(TerminationSignals::install(), QSocketNotifier::Read, this);
    connect(terminationNotifier_, &QSocketNotifier::activated, this, [this] {
        if (!TerminationSignals::drain().empty()) quit();
    });
}

OrvantaApp::~OrvantaApp() = default;

void OrvantaApp::start() { showMainWindow(); }

void OrvantaApp::showMainWindow() {
    if (!mainWindow_) {
        auto* content = new QLabel("Orvanta");
        content->setAlignment(Qt::AlignCenter);
        mainWindow_ = new MainWindowScene(content, {
            .openSettings = {},
            .quit = [this] { quit(); },
        });
        connect(mainWindow_, &MainWindowScene::contentAppeared, this, &OrvantaApp::runLaunchTask);
        mainWindow_->resize(900, 600);
    }
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void OrvantaApp::runLaunchTask() {
    // Runs after the window has appeared; a window closed before then cancels it.
    MainQueue::post([this, window = QPointer<MainWindowScene>(mainWindow_)] {
        if (!window) return;
        updateChecker_->start();
    });
}

void OrvantaApp::quit() { ProcessExit::now(0); }

}  // namespace orvanta::ui
