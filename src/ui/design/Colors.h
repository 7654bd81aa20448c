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
//
// designColor() is a colour for text and symbols: each reads at 4.5:1 or better on the
// design's surfaces in its mode, also on a capsule of its own fill at 12 %. So the secondary
// and tertiary foregrounds are less faint than the platform's, and in light mode orange, green
// and red are deeper than their vivid hues (vivid orange on white cannot reach 4.5:1).
// designFill() keeps the vivid hue for what holds no text: tints, capsules, dots and glows.
// `accentText` is the accent made dark or light enough to be read as text on the window.
enum class ColorName {
    primary,
    secondary,
    tertiary,
    accent,
    accentText,
    orange,
    green,
    red,
    blue,
    purple,
    black,
    white
};

// Dark when the palette's window colour is dark.
bool isDarkPalette(const QPalette& palette);
bool isDarkPalette();

QColor designColor(ColorName name, const QPalette& palette);
QColor designColor(ColorName name);
QColor designFill(ColorName name, const QPalette& palette);
// The colour at the given opacity (0 to 1), multiplied with its own.
QColor withOpacity(QColor color, qreal opacity);
// `color` laid over the opaque `background`.
QColor composited(const QColor& color, const QColor& background);

// The contrast ratio of two opaque colours as the web's accessibility guidelines define it,
// from 1 (the same) to 21 (black on white).
qreal contrastRatio(const QColor& a, const QColor& b);
// `color` with its hue kept, darkened on a light background or lightened on a dark one just
// until it reaches `ratio` against `background`; unchanged when it already does.
QColor legibleOn(const QColor& color, const QColor& background, qreal ratio = 4.5);
// The fill of a prominent control: the accent, darkened until white text on it reads at 4.5:1.
QColor prominentFill(const QPalette& palette);

// The window fill: opaque 30/255 grey when dark, the palette's window colour when light.
QColor windowFill(const QPalette& palette);
QColor windowFill();

// The border of the layered surface: white 50 % at the top of `rect` to white 6 % at the bottom.
QLinearGradient glassBorderGradient(const QRectF& rect);
// The translucent fill that stands in for the ultra-thin material.
QColor glassMaterial(const QPalette& palette);

}  // namespace orvanta::ui
