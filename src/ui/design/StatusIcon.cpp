#include "ui/design/StatusIcon.h"

#include "ui/design/Colors.h"
#include "ui/design/Symbols.h"

#include <QPainter>

namespace orvanta::ui {

StatusIcon::StatusIcon(SurfaceShape shape, int side, const QString& symbol, int symbolSize, QWidget* parent)
    : QWidget(parent), shape_(shape), side_(side), symbol_(symbol), symbolSize_(symbolSize) {
    setFixedSize(side, side);
}

void StatusIcon::setLook(const StatusLook& look) {
    if (look == look_) return;
    look_ = look;
    update();
}

void StatusIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = designColor(look_.color, palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(designFill(look_.color, palette()), 0.15));
    painter.drawPath(shape_.path(QRectF(rect())));
    // The design's symbol sizes are font sizes; a phone's glyph stands a little taller.
    const qreal glyph = symbolSize_ * 1.25;
    const QPointF centre = QRectF(rect()).center();
    Symbols::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), symbol_, color);
}

}  // namespace orvanta::ui
