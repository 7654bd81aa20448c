#pragma once

#include "ui/menubar/MenuBarView.h"

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>

namespace orvanta::ui {

// The menu-bar extra's window: a frameless popup holding MenuBarView, opened under the tray
// icon and closed by a click anywhere else, by Escape, or by an action that leads out of it.
class MenuBarPopup : public QWidget {
    Q_OBJECT
public:
    MenuBarPopup(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop, MenuBarView::Actions actions,
                 QWidget* parent = nullptr);

    // The tray icon was clicked: opens the popup at the icon (its geometry on screen, empty
    // when the host does not say; the cursor's position then), or closes it when open.
    void toggle(const QRect& anchor);
    MenuBarView* view() const { return view_; }

    // Where a popup of this size goes: centred under the anchor, or over it when there is no
    // room below (a panel at the bottom of the screen), at the cursor without an anchor, and
    // always inside the available area of the screen.
    static QPoint placement(const QSize& popup, const QRect& anchor, const QPoint& cursor, const QRect& available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MenuBarView* view_;
    QElapsedTimer sinceHidden_;
};

}  // namespace orvanta::ui
