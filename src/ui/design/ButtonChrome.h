#pragma once

#include "ui/design/Colors.h"

#include <QFontMetrics>
#include <QSize>
#include <QString>

class QAbstractButton;
class QWidget;
class QPainter;
class QPainterPath;
class QRectF;

namespace orvanta::ui {

// What a button shows: an optional symbol and an optional text side by side, measured and
// drawn one way for every button of the design. The symbol is `symbolSize` design points
// (the text's height when 0) and may be turned about its centre or drawn bold.
struct ButtonContent {
    QString symbol;
    QString text;
    int symbolSize = 0;
    int gap = 5;
    qreal rotation = 0;
    bool boldSymbol = false;

    int symbolPixels(const QFontMetrics& metrics) const;
    QSize size(const QFontMetrics& metrics) const;
    // Drawn centred in `box` in `color`, the text on one line.
    void paint(QPainter& painter, const QRectF& box, const QFontMetrics& metrics, const QColor& color) const;
};

// The chrome every hand-drawn button shares, so they answer the pointer, the keyboard and
// being disabled alike. Hover is Qt's own (Qt::WA_Hover and underMouse()), set by prepare().
namespace ButtonChrome {

// The settings every design button starts from: pointing-hand cursor, hover tracking, focus by
// Tab (clicks leave the focus where it was, as on the designed platform), fixed size.
void prepare(QAbstractButton& button);

// A faint veil over `shape` while the pointer is on the button, darker while it is pressed:
// black in light mode, white in dark.
void paintVeil(QPainter& painter, const QPainterPath& shape, const QAbstractButton& button);

// Whether a focus ring shows: the widget has the focus and the keyboard moved it there.
bool showsFocus(const QWidget& widget);

// While showsFocus(), a 2-pixel ring in the accent colour at 70 % just inside `shape`'s bounds.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QAbstractButton& button);

// The foreground in `color`: at 40 % while disabled, 60 % while pressed.
QColor foreground(const QAbstractButton& button, ColorName color);
QColor foreground(const QAbstractButton& button, QColor color);

}  // namespace ButtonChrome

}  // namespace orvanta::ui
