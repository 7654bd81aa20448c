#include "ui/menubar/TrayContextMenu.h"

namespace orvanta::ui {

TrayContextMenu::TrayContextMenu(Actions actions, QWidget* parent) : QMenu(parent) {
    const auto add = [this](const QString& text, std::function<void()> action) {
        QAction* item = addAction(text);
        connect(item, &QAction::triggered, this, [action = std::move(action)] {
            if (action) action();
        });
        return item;
    };
    add(QStringLiteral("Open Orvanta"), std::move(actions.openMainWindow));
    add(QString::fromUtf8("Settings\u2026"), std::move(actions.openSettings));
    addSeparator();
    add(QStringLiteral("Quit"), std::move(actions.quit));
}

}  // namespace orvanta::ui
