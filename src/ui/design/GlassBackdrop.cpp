#include "ui/design/GlassBackdrop.h"

#include "ui/design/Colors.h"

#include <QPainter>
#include <QRadialGradient>

namespace orvanta::ui {

GlassBackdrop::GlassBackdrop(QWidget* parent) : SurfaceHost(parent) {}

void GlassBackdrop::paint(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    painter.fillRect(rect, windowFill(palette));
    auto glow = [&](const QPointF& centre, qreal radius, const QColor& color) {
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, color);
        QColor clear = color;
        clear.setAlpha(0);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect, gradient);
    };
    glow(rect.topLeft(), 420, withOpacity(designColor(ColorName::accent, palette), 0.22));
    glow(rect.bottomRight(), 480, withOpacity(designColor(ColorName::purple, palette), 0.16));
}

void GlassBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), palette());
    paintCasterShadows(painter);
}

}  // namespace orvanta::ui
