#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace orvanta::ui {

// The drawn stand-ins of the symbols: simple line shapes on a 24-unit grid, scaled to the
// rectangle, so a machine without an icon theme still shows what each symbol means.
class SymbolDrawing {
public:
    // Paints the shape of `symbol` in `color`; false (nothing painted) for an unknown name.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);

    // Runs `draw` in grid units on the square centred in `rect`, with antialiasing, a round
    // 2-unit pen in `color` and no brush; the painter is as it was afterwards.
    static void paintOnGrid(QPainter& painter, const QRectF& rect, const QColor& color,
                            const std::function<void(QPainter&)>& draw);

    // The warning triangle on the grid, its corners rounded; the mark is cut out by the caller.
    static QPainterPath roundedTriangle();
};

}  // namespace orvanta::ui
