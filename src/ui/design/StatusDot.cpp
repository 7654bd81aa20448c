#include "ui/design/StatusDot.h"

#include "ui/design/Colors.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace orvanta::ui {

namespace {
constexpr qreal glowRadius = 3;
}

StatusDot::StatusDot(StatusLook look, qreal diameter, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), diameter_(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusDot::setLook(const StatusLook& look) {
    if (look == look_) return;
    look_ = look;
    update();
}

QSize StatusDot::sizeHint() const {
    const int side = static_cast<int>(std::ceil(diameter_ + 2 * glowRadius));
    return {side, side};
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor color = designFill(look_.color, palette());
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = diameter_ / 2;
    if (look_.glows) {
        // The glow: the colour at 50 % fading out over the blur radius around the dot.
        QRadialGradient glow(centre, radius + glowRadius);
        const qreal edge = radius / (radius + glowRadius);
        glow.setColorAt(0, withOpacity(color, 0.5));
        glow.setColorAt(edge, withOpacity(color, 0.5));
        glow.setColorAt(1, withOpacity(color, 0));
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + glowRadius, radius + glowRadius);
    }
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace orvanta::ui
