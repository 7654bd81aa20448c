#include "ui/entry/MenuBarLabel.h"

#include "ui/design/Colors.h"
#include "ui/design/SymbolDrawing.h"
#include "ui/models/StatusPresentation.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

namespace orvanta::ui {
namespace {

constexpr qreal symbolSize = 19;
constexpr qreal dotSize = 6;

// The symbols are drawn here rather than taken from the icon theme: a panel shows them at
// 22 to 24 pixels, where a theme's 16-pixel artwork with 1-pixel strokes blurs. Each is laid
// out on a 24-unit grid that fills the symbol's square, with strokes 2.8 units wide (2 pixels
// at 22) and gaps of at least as much.
constexpr qreal stroke = 2.8;

QPainterPath stroked(const QPainterPath& lines) {
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(lines);
}

// The antenna: a mast with a head and two radio waves on either side.
QPainterPath antenna() {
    QPainterPath lines;
    lines.moveTo(12, 12.5);
    lines.lineTo(12, 22.5);
    for (const qreal r : {5.6, 10.6}) {
        const QRectF box(12 - r, 9 - r, 2 * r, 2 * r);
        lines.arcMoveTo(box, 140);
        lines.arcTo(box, 140, 80);
        lines.arcMoveTo(box, -40);
        lines.arcTo(box, -40, 80);
    }
    QPainterPath shape = stroked(lines);
    shape.addEllipse(QPointF(12, 9), 2.5, 2.5);
    return shape.simplified();
}

// The antenna struck through, with a clear band either side of the stroke so the two read
// apart at panel size.
QPainterPath antennaSlashed() {
    QPainterPath slash;
    slash.moveTo(3, 2.5);
    slash.lineTo(21, 21.5);
    QPainterPathStroker band;
    band.setWidth(stroke * 2.6);
    band.setCapStyle(Qt::FlatCap);
    return antenna().subtracted(band.createStroke(slash)).united(stroked(slash)).simplified();
}

// A filled triangle with rounded corners and the exclamation mark cut out of it.
QPainterPath warning() {
    QPainterPath mark;
    mark.addRoundedRect(QRectF(10.6, 7.5, 2.8, 7.5), 1.4, 1.4);
    mark.addEllipse(QPointF(12, 18), 1.7, 1.7);
    return SymbolDrawing::roundedTriangle().subtracted(mark);
}

QPainterPath symbolShape(const BridgeStatus& status) {
    switch (status.kind()) {
        case BridgeStatus::Case::off: return antennaSlashed();
        case BridgeStatus::Case::pairing:
        case BridgeStatus::Case::on: return antenna();
        case BridgeStatus::Case::error: return warning();
    }
    return antenna();
}

// A shape filled in `color` inside a thin dark edge: the edge carries it on a light panel,
// the colour on a dark one.
void paintOnAnyPanel(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal pixelsPerUnit) {
    // About 1.2 pixels of edge outside the shape at any size, in the grid's units.
    QPainterPathStroker edge;
    edge.setWidth(2.4 / std::max(pixelsPerUnit, 0.01));
    edge.setJoinStyle(Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawPath(edge.createStroke(shape).united(shape));
    painter.setBrush(color);
    painter.drawPath(shape);
}

}  // namespace

QRectF MenuBarLabel::symbolRect() { return {0, 3, symbolSize, symbolSize}; }

QRectF MenuBarLabel::dotRect() {
    const QRectF symbol = symbolRect();
    // Aligned to the symbol's top-trailing corner, then offset (+5, -3).
    return {symbol.right() - dotSize + 5, symbol.top() - 3, dotSize, dotSize};
}

QColor MenuBarLabel::symbolColor(const BridgeStatus& status) {
    // A panel's colour is its own, not the application's: the vivid hues of dark mode, and a
    // light grey for off, each inside the dark edge.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    if (status.kind() == BridgeStatus::Case::off) return QColor(200, 200, 200);
    return statusFill(status, dark);
}

void MenuBarLabel::paint(QPainter& painter, const QRectF& target) const {
    const qreal scale = std::min(target.width(), target.height()) / canvasSize;
    const QRectF symbol(target.topLeft() + symbolRect().topLeft() * scale, symbolRect().size() * scale);
    const qreal pixelsPerUnit = symbol.width() / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(symbol.topLeft());
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    paintOnAnyPanel(painter, symbolShape(status_), symbolColor(status_), pixelsPerUnit);
    painter.restore();
    if (hasUpdate_) {
        const QRectF dot(target.topLeft() + dotRect().topLeft() * scale, dotRect().size() * scale);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 150), std::max(1.0, scale)));
        painter.setBrush(QColor(10, 132, 255));
        painter.drawEllipse(dot.adjusted(0.5 * scale, 0.5 * scale, -0.5 * scale, -0.5 * scale));
        painter.restore();
    }
}

QPixmap MenuBarLabel::pixmap(int size) const {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, size, size));
    return picture;
}

QIcon MenuBarLabel::icon() const {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(pixmap(size));
    return icon;
}

QString MenuBarLabel::toolTip() const { return "Orvanta\n" + StatusPresentation::of(status_).text; }

}  // namespace orvanta::ui
