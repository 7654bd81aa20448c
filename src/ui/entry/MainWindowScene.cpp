#include "ui/entry/MainWindowScene.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>

namespace orvanta::ui {

MainWindowScene::MainWindowScene(QWidget* content, Actions actions) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Orvanta");
    setCentralWidget(content);

    QMenu* menu = menuBar()->addMenu("Orvanta");
    QAction* settings = menu->addAction("Settings…");
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [open = std::move(actions.openSettings)] {
        if (open) open();
    });
    menu->addSeparator();
    QAction* quit = menu->addAction("Quit Orvanta");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [quit = std::move(actions.quit)] {
        if (quit) quit();
    });
}

void MainWindowScene::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    emit contentAppeared();
}

}  // namespace orvanta::ui
