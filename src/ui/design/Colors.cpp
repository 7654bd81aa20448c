#include "ui/design/Colors.h"

#include <QGuiApplication>

#include <cmath>

namespace orvanta::ui {

bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

bool isDarkPalette() { return isDarkPalette(QGuiApplication::palette()); }

QColor designColor(ColorName name, const QPalette& palette) {
    const bool dark = isDarkPalette(palette);
    const QColor text = palette.color(QPalette::WindowText);
    switch (name) {
        case ColorName::primary: return text;
        // The platform's secondary and tertiary labels are the primary one, fainter; here
        // only as faint as still reads at 4.5:1 on a selected row and in the log console.
        case ColorName::secondary: return withOpacity(text, dark ? 0.74 : 0.68);
        case ColorName::tertiary: return withOpacity(text, dark ? 0.66 : 0.56);
        case ColorName::accent: return palette.color(QPalette::Highlight);
        // Against a card, the lighter surface in dark mode, with room for the backdrop's glows.
        case ColorName::accentText:
            return legibleOn(palette.color(QPalette::Highlight),
                             composited(glassMaterial(palette), windowFill(palette)), 5.0);
        case ColorName::orange: return dark ? QColor(255, 159, 10) : QColor(150, 62, 0);
        case ColorName::green: return dark ? QColor(50, 215, 75) : QColor(14, 108, 40);
        case ColorName::red: return dark ? QColor(255, 130, 120) : QColor(176, 20, 14);
        case ColorName::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
        case ColorName::purple: return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
        case ColorName::black: return QColor(0, 0, 0);
        case ColorName::white: return QColor(255, 255, 255);
    }
    return text;
}

QColor designColor(ColorName name) { return designColor(name, QGuiApplication::palette()); }

QColor designFill(ColorName name, const QPalette& palette) {
    const bool dark = isDarkPalette(palette);
    switch (name) {
        case ColorName::orange: return dark ? QColor(255, 159, 10) : QColor(240, 134, 0);
        case ColorName::green: return dark ? QColor(50, 215, 75) : QColor(30, 170, 60);
        case ColorName::red: return dark ? QColor(255, 69, 58) : QColor(230, 45, 35);
        default: return designColor(name, palette);
    }
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor composited(const QColor& color, const QColor& background) {
    const qreal alpha = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * alpha + background.redF() * (1 - alpha)),
                            float(color.greenF() * alpha + background.greenF() * (1 - alpha)),
                            float(color.blueF() * alpha + background.blueF() * (1 - alpha)));
}

namespace {

qreal relativeLuminance(const QColor& color) {
    auto channel = [](qreal value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

}  // namespace

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor legibleOn(const QColor& color, const QColor& background, qreal ratio) {
    QColor result = color.toHsl();
    const bool darken = relativeLuminance(background) > 0.18;
    // Lightness in small steps; a hue that cannot get there ends at black or white.
    for (int step = 0; step < 100 && contrastRatio(result, background) < ratio; ++step) {
        const qreal lightness = result.lightnessF() + (darken ? -0.01 : 0.01);
        if (lightness <= 0 || lightness >= 1) return darken ? QColor(Qt::black) : QColor(Qt::white);
        result.setHslF(result.hslHueF(), result.hslSaturationF(), lightness, result.alphaF());
    }
    return result.toRgb();
}

QColor prominentFill(const QPalette& palette) {
    return legibleOn(palette.color(QPalette::Highlight), QColor(Qt::white), 4.6);
}

QColor windowFill(const QPalette& palette) {
    return isDarkPalette(palette) ? QColor(30, 30, 30) : palette.color(QPalette::Window);
}

QColor windowFill() { return windowFill(QGuiApplication::palette()); }

QLinearGradient glassBorderGradient(const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor(255, 255, 255, 128));
    gradient.setColorAt(1, QColor(255, 255, 255, 15));
    return gradient;
}

QColor glassMaterial(const QPalette& palette) {
    return isDarkPalette(palette) ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 150);
}

}  // namespace orvanta::ui
