// The tray icon in every state, with and without the update dot, at the sizes panels show it
// (22 and 24 pixels) on a light and a dark panel, each also enlarged pixel for pixel to see
// what the panel really shows; beside them the application icon.
#include "screenshots/Scene.h"

#include "ui/entry/MenuBarLabel.h"
#include "ui/menubar/TrayContextMenu.h"

#include <QIcon>
#include <QPainter>

namespace orvanta::screenshots {
namespace {

class TrayIconSheet final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const BridgeStatus statuses[] = {BridgeStatus::off(), BridgeStatus::pairing(), BridgeStatus::on(),
                                         BridgeStatus::error("Port ping failed.")};
        // Panels as desktops paint them: a light one and a dark one.
        const QColor panels[] = {QColor(246, 245, 244), QColor(36, 36, 36)};
        int y = 8;
        for (const QColor& panel : panels) {
            painter.fillRect(QRect(0, y, width(), 104), panel);
            int rowY = y + 12;
            for (const int size : {22, 24}) {
                int x = 12;
                for (const auto& status : statuses) {
                    for (const bool hasUpdate : {false, true}) {
                        painter.drawPixmap(x, rowY, ui::MenuBarLabel(status, hasUpdate).pixmap(size));
                        x += size + 12;
                    }
                }
                rowY += 44;
            }
            // The 22-pixel pictures again, each pixel four wide.
            int big = 12 + 8 * (24 + 12) + 8;
            for (const auto& status : statuses) {
                const QPixmap icon = ui::MenuBarLabel(status, status.kind() == BridgeStatus::Case::on).pixmap(22);
                painter.drawPixmap(QRect(big, y + 8, 88, 88), icon);
                big += 100;
            }
            y += 112;
        }
        painter.drawPixmap(12, y + 16, QIcon(":/app.orvanta.Orvanta.svg").pixmap(128, 128));
    }
};

ORVANTA_SCENE("tray-icons", QSize(760, 380), [](SceneContext&) -> QWidget* { return new TrayIconSheet; });

// The menu of a tray that hands out only menus, open below the icon.
ORVANTA_SCENE(
    "tray-context-menu", QSize(),
    [](SceneContext&) -> QWidget* {
        return new ui::TrayContextMenu({[] {}, [] {}, [] {}});
    },
    {}, true, 0);

}  // namespace
}  // namespace orvanta::screenshots
