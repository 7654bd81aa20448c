#include "platform/BuildInfo.h"
#include "platform/ProcessStartup.h"
#include "ui/entry/OrvantaApp.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/entry/SingleInstance.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    // Before anything starts a thread or opens a socket.
    orvanta::ProcessStartup::prepare();

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Orvanta");
    QApplication::setApplicationName("Orvanta");
    QApplication::setApplicationVersion(orvanta::buildinfo::version);
    QApplication::setDesktopFileName("app.orvanta.Orvanta");
    QApplication::setWindowIcon(QIcon(":/app.orvanta.Orvanta.svg"));
    // Closing the main window leaves the app running in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    // Blocks for as long as a running Orvanta takes to answer.
    orvanta::ui::SingleInstance instance(orvanta::ui::SingleInstance::defaultSocketPath());
    switch (instance.claim()) {
        case orvanta::ui::SingleInstance::Outcome::primary: break;
        case orvanta::ui::SingleInstance::Outcome::handedOver: return 0;
        case orvanta::ui::SingleInstance::Outcome::failed:
            std::fprintf(stderr, "orvanta: %s\n", qPrintable(instance.errorText()));
            return 1;
    }

    orvanta::MainQueue::install(std::make_shared<orvanta::ui::QtMainQueue>(&app));
    auto* application = new orvanta::ui::OrvantaApp(orvanta::ui::OrvantaApp::productionServices(), &app);
    instance.onActivate = [application] {
        application->showMainWindow();
        return application->mainWindow() && application->mainWindow()->isVisible();
    };
    application->start();

    QApplication::exec();
    // The event loop ended without our quit (the session's own request): the same way out.
    application->quit();
}
