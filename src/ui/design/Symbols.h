#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace orvanta::ui {

// The design's symbols by their names ("iphone", "exclamationmark.triangle.fill", ...).
// Each name maps to a freedesktop symbolic icon of the current theme, painted in the colour
// asked for; where the theme lacks it (or there is no theme) a drawn shape of the same
// meaning stands in, so every machine shows every symbol.
class Symbols {
public:
    // Every symbol name the table knows, in table order.
    static QStringList names();
    static bool isKnown(const QString& symbol);
    // The freedesktop icon name for a symbol; empty for an unknown one and for those the
    // freedesktop set has no icon for, which are always drawn.
    static QString themeIconName(const QString& symbol);

    // Paints the symbol in `color`, centred in `rect` and as large as its shorter side.
    // An unknown name paints nothing.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);
    // The symbol as a square pixmap `size` design points wide (cached per size and colour).
    static QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // An icon for menus and buttons, in `color`.
    static QIcon icon(const QString& symbol, const QColor& color, int size = 16);

    // The drawn stand-in alone, without asking the theme.
    static void paintFallback(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);
};

}  // namespace orvanta::ui
