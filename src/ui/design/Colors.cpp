#include "ui/design/Colors.h"

#include <QGuiApplication>

namespace orvanta::ui {

bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

bool isDarkPalette() { return isDarkPalette(QGuiApplication::palette()); }

QColor designColor(ColorName name, const QPalette& palette) {
    const bool dark = isDarkPalette(palette);
    const QColor text = palette.color(QPalette::WindowText);
    switch (name) {
        case ColorName::primary: return text;
        // The platform's secondary and tertiary labels are the primary one, fainter.
        case ColorName::secondary: return withOpacity(text, dark ? 0.55 : 0.60);
        case ColorName::tertiary: return withOpacity(text, dark ? 0.30 : 0.35);
        case ColorName::accent: return palette.color(QPalette::Highlight);
        case ColorName::orange: return dark ? QColor(255, 159, 10) : QColor(240, 134, 0);
        case ColorName::green: return dark ? QColor(50, 215, 75) : QColor(30, 170, 60);
        case ColorName::red: return dark ? QColor(255, 69, 58) : QColor(230, 45, 35);
        case ColorName::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
        case ColorName::purple: return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
        case ColorName::black: return QColor(0, 0, 0);
        case ColorName::white: return QColor(255, 255, 255);
    }
    return text;
}

QColor designColor(ColorName name) { return designColor(name, QGuiApplication::palette()); }

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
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
