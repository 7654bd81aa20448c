#include "platform/BuildInfo.h"
#include "ui/QtMainQueue.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <csignal>
#include <memory>

int main(int argc, char* argv[]) {
    // Writes to a closed pipe or socket must fail with EPIPE, not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Orvanta");
    QApplication::setApplicationName("Orvanta");
    QApplication::setApplicationVersion(orvanta::buildinfo::version);

    orvanta::MainQueue::install(std::make_shared<orvanta::ui::QtMainQueue>(&app));

    QMainWindow window;
    window.setWindowTitle("Orvanta");
    auto* placeholder = new QLabel("Orvanta", &window);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.resize(900, 600);
    window.show();

    const int status = QApplication::exec();
    orvanta::MainQueue::uninstall();
    return status;
}
