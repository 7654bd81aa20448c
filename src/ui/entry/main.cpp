#include "platform/AppPaths.h"
#include "platform/BuildInfo.h"
#include "platform/ProcessStartup.h"
#include "ui/entry/OrvantaApp.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/entry/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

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

    // The app's folders must be ones that only this user can write to: another user's
    // could hold planted profiles, or the socket a later start talks to.
    if (const auto refusal = orvanta::AppPaths::prepareOwnFolders()) {
        std::fprintf(stderr, "%s\n", refusal->c_str());
        QMessageBox::critical(nullptr, "Orvanta", QString::fromStdString(*refusal));
        return 1;
    }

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
