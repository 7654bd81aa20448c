#pragma once

#include "ui/entry/MenuBarLabel.h"

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

namespace orvanta::ui {

class CoordinatorModel;
class UpdateModel;

// The menu-bar extra's icon in the system tray: the picture follows the overall status and
// whether an update is known, redrawn only when one of the two changes, with "Orvanta" and
// the status text as its tool tip. Where the desktop has no tray it shows nothing and the
// main window stays the way in.
class MenuBarExtra final : public QObject {
    Q_OBJECT

public:
    MenuBarExtra(CoordinatorModel& coordinator, UpdateModel& updates, QObject* parent = nullptr);

    const MenuBarLabel& label() const { return label_; }
    QSystemTrayIcon& trayIcon() { return tray_; }

signals:
    // The icon was clicked; the rectangle is where it sits on screen (empty when the host
    // does not say).
    void clicked(QRect iconGeometry);
    // The picture was redrawn for a new label.
    void labelChanged();

private:
    void update();

    CoordinatorModel& coordinator_;
    UpdateModel& updates_;
    QSystemTrayIcon tray_;
    MenuBarLabel label_{BridgeStatus::off(), false};
};

}  // namespace orvanta::ui
