#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvanta::ui {

// The drawn stand-ins of the symbols: simple line shapes on a 24-unit grid, scaled to the
// rectangle, so a machine without an icon theme still shows what each symbol means.
class SymbolDrawing {
public:
    // Paints the shape of `symbol` in `color`; false (nothing painted) for an unknown name.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);
};

}  // namespace orvanta::ui
