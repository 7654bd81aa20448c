// The tray icon in every state, with and without the update dot, at the panel's size and
// enlarged, beside the application icon.
#include "screenshots/Scene.h"

#include "ui/entry/MenuBarLabel.h"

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
        int x = 16;
        for (const auto& status : statuses) {
            for (const bool hasUpdate : {false, true}) {
                const ui::MenuBarLabel label(status, hasUpdate);
                // A strip of panel behind the small one, as a tray host draws it.
                painter.fillRect(QRect(x - 4, 12, 32, 32), palette().base());
                painter.drawPixmap(x, 16, label.pixmap(24));
                painter.drawPixmap(x - 12, 60, label.pixmap(48));
                x += 64;
            }
        }
        painter.drawPixmap(16, 124, QIcon(":/app.orvanta.Orvanta.svg").pixmap(128, 128));
    }
};

ORVANTA_SCENE("tray-icons", QSize(540, 270), [](SceneContext&) -> QWidget* { return new TrayIconSheet; });

}  // namespace
}  // namespace orvanta::screenshots
