#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

namespace orvanta::ui {

// The design's semantic and named colours. Foregrounds come from the palette, the accent is
// the palette's highlight, the named colours have a light and a dark variant. Every call
// resolves against the palette given (the application's when none), so a widget that asks
// at paint time, or again on QEvent::PaletteChange, follows light and dark at once.
enum class ColorName { primary, secondary, tertiary, accent, orange, green, red, blue, purple, black, white };

// Dark when the palette's window colour is dark.
bool isDarkPalette(const QPalette& palette);
bool isDarkPalette();

QColor designColor(ColorName name, const QPalette& palette);
QColor designColor(ColorName name);
// The colour at the given opacity (0 to 1), multiplied with its own.
QColor withOpacity(QColor color, qreal opacity);

// The window fill: opaque 30/255 grey when dark, the palette's window colour when light.
QColor windowFill(const QPalette& palette);
QColor windowFill();

// The border of the layered surface: white 50 % at the top of `rect` to white 6 % at the bottom.
QLinearGradient glassBorderGradient(const QRectF& rect);
// The translucent fill that stands in for the ultra-thin material.
QColor glassMaterial(const QPalette& palette);

}  // namespace orvanta::ui
