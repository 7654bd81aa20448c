#include "ui/design/TextStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace orvanta::ui {

namespace {

// The design's sizes in points; body is the application font's size.
qreal designSize(TextStyle style) {
    switch (style) {
        case TextStyle::caption2: return 10;
        case TextStyle::caption: return 10;
        case TextStyle::subheadline: return 11;
        case TextStyle::callout: return 12;
        case TextStyle::body: return 13;
        case TextStyle::headline: return 13;
        case TextStyle::title2: return 17;
    }
    return 13;
}

qreal applicationPointSize() {
    const QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0) return font.pointSizeF();
    // A font given in pixels: 96 dpi is what a point of the design stands for.
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 10.0;
}

// Points of this desktop per point of the design: the application font stands for body (13),
// but never so small that a caption (10) falls below 8 points. Every style scales by the same
// factor, so the design's size relations hold on any desktop; on a 9 or 10 point desktop body
// comes out at 10.4 points, about the 13 pixels the design's body has.
constexpr qreal designBody = 13;
constexpr qreal designSmallest = 10;
constexpr qreal smallestPoints = 8;

qreal designScale() { return std::max(applicationPointSize() / designBody, smallestPoints / designSmallest); }

QFont scaled(QFont font, qreal size) {
    font.setPointSizeF(designScale() * size);
    return font;
}

}  // namespace

QFont textFont(TextStyle style) {
    return textFont(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont textFont(TextStyle style, QFont::Weight weight) {
    QFont font = scaled(QGuiApplication::font(), designSize(style));
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(TextStyle style) {
    return scaled(QFontDatabase::systemFont(QFontDatabase::FixedFont), designSize(style));
}

QFont systemFont(qreal points, QFont::Weight weight) {
    QFont font = scaled(QGuiApplication::font(), points);
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(qreal points) { return scaled(QFontDatabase::systemFont(QFontDatabase::FixedFont), points); }

}  // namespace orvanta::ui
