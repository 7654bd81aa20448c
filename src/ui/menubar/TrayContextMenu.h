#pragma once

#include <QMenu>

#include <functional>

namespace orvanta::ui {

// The tray icon's menu, for desktops whose tray hands out only menus: "Open Orvanta" (the
// way back to the main window), "Settings…" and "Quit", the popup's own actions.
class TrayContextMenu : public QMenu {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openMainWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    explicit TrayContextMenu(Actions actions, QWidget* parent = nullptr);
};

}  // namespace orvanta::ui
