#pragma once

#include "app/BridgeStatus.h"

#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvanta::ui {

// The tray icon's picture: the overall status's symbol in the status colour, no text, and
// while a newer version is known a blue dot over the symbol's top-trailing corner. Drawn to
// fill the panel's square with strokes that hold at 22 pixels, each shape inside a thin dark
// edge so it reads on light and dark panels alike. A value: the tray redraws only when a new
// one differs from the last.
class MenuBarLabel {
public:
    MenuBarLabel(BridgeStatus status, bool hasUpdate) : status_(std::move(status)), hasUpdate_(hasUpdate) {}

    const BridgeStatus& status() const { return status_; }
    bool hasUpdate() const { return hasUpdate_; }

    // Laid out on a square of canvasSize points, scaled to whatever size is drawn: the
    // symbol, and the 6 × 6 dot at the symbol's top-trailing corner moved 5 points towards
    // the trailing side and 3 points up (which is why the symbol sits left of centre).
    static constexpr qreal canvasSize = 24;
    static QRectF symbolRect();
    static QRectF dotRect();
    // The colour the symbol is filled with, whatever the panel's colour.
    static QColor symbolColor(const BridgeStatus& status);

    // Drawn the same in light and dark mode: a panel's colour is not the application's.
    void paint(QPainter& painter, const QRectF& target) const;
    // The picture as a square pixmap `size` pixels wide, in the application's palette.
    QPixmap pixmap(int size) const;
    // The picture at the sizes tray hosts ask for.
    QIcon icon() const;
    // "Orvanta" and the status text.
    QString toolTip() const;

    bool operator==(const MenuBarLabel&) const = default;

private:
    BridgeStatus status_;
    bool hasUpdate_ = false;
};

}  // namespace orvanta::ui
