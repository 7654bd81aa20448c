#include "ui/design/StatusIcon.h"

#include "ui/design/StatusPresentation.h"
#include "ui/design/Symbols.h"

#include <QPainter>

namespace orvanta::ui {

StatusIcon::StatusIcon(SurfaceShape shape, int side, const QString& symbol, int symbolSize, QWidget* parent)
    : QWidget(parent), shape_(shape), side_(side), symbol_(symbol), symbolSize_(symbolSize) {
    setFixedSize(side, side);
}

void StatusIcon::setStatus(const BridgeStatus& status) {
    if (status == status_) return;
    status_ = status;
    update();
}

void StatusIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = statusColor(status_, palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(statusFill(status_, palette()), 0.15));
    painter.drawPath(shape_.path(QRectF(rect())));
    // The design's symbol sizes are font sizes; a phone's glyph stands a little taller.
    const qreal glyph = symbolSize_ * 1.25;
    const QPointF centre = QRectF(rect()).center();
    Symbols::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), symbol_, color);
}

}  // namespace orvanta::ui
