#include "ui/design/SymbolDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace orvanta::ui {

namespace {

// Helpers on the 24 × 24 grid; the painter is already scaled to it.
void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

void circle(QPainter& p, qreal cx, qreal cy, qreal r) { p.drawEllipse(QPointF(cx, cy), r, r); }

void fillPath(QPainter& p, const QPainterPath& path, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

QPainterPath circlePath(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// Two arcs either side of a point: the antenna's radio waves.
void waves(QPainter& p, qreal cx, qreal cy) {
    for (const qreal r : {4.5, 8.5}) {
        const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
        p.drawArc(box, 135 * 16, 90 * 16);
        p.drawArc(box, -45 * 16, 90 * 16);
    }
}

void phone(QPainter& p, const QRectF& body, bool island) {
    p.drawRoundedRect(body, 2.6, 2.6);
    if (island) {
        p.drawLine(QPointF(body.center().x() - 1.5, body.top() + 2.6),
                   QPointF(body.center().x() + 1.5, body.top() + 2.6));
    } else {
        p.drawLine(QPointF(body.center().x() - 1.5, body.bottom() - 2.6),
                   QPointF(body.center().x() + 1.5, body.bottom() - 2.6));
    }
}

void arrowDown(QPainter& p, qreal cx, qreal top, qreal bottom) {
    line(p, cx, top, cx, bottom);
    line(p, cx - 4, bottom - 4, cx, bottom);
    line(p, cx + 4, bottom - 4, cx, bottom);
}

QPainterPath arrowDownPath(qreal cx, qreal top, qreal bottom) {
    QPainterPath path;
    path.moveTo(cx, top);
    path.lineTo(cx, bottom);
    path.moveTo(cx - 4, bottom - 4);
    path.lineTo(cx, bottom);
    path.lineTo(cx + 4, bottom - 4);
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

using Drawing = std::function<void(QPainter&, const QColor&)>;

const std::map<QString, Drawing>& drawings() {
    static const std::map<QString, Drawing> table{
        {"antenna.radiowaves.left.and.right",
         [](QPainter& p, const QColor& c) {
             fillPath(p, circlePath(12, 10, 2), c);
             line(p, 12, 12, 12, 21);
             waves(p, 12, 10);
         }},
        {"antenna.radiowaves.left.and.right.slash",
         [](QPainter& p, const QColor& c) {
             fillPath(p, circlePath(12, 10, 2), c);
             line(p, 12, 12, 12, 21);
             waves(p, 12, 10);
             line(p, 3.5, 3.5, 20.5, 20.5);
         }},
        {"exclamationmark.triangle.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath mark;
             mark.addRoundedRect(QRectF(11, 8, 2, 7.5), 1, 1);
             mark.addEllipse(QPointF(12, 18), 1.3, 1.3);
             fillPath(p, SymbolDrawing::roundedTriangle().subtracted(mark), c);
         }},
        {"iphone", [](QPainter& p, const QColor&) { phone(p, QRectF(7, 2, 10, 20), false); }},
        {"iphone.gen3", [](QPainter& p, const QColor&) { phone(p, QRectF(7, 2, 10, 20), true); }},
        {"iphone.and.arrow.forward",
         [](QPainter& p, const QColor&) {
             phone(p, QRectF(3, 3, 9, 18), false);
             line(p, 14, 12, 22, 12);
             line(p, 18.5, 8.5, 22, 12);
             line(p, 18.5, 15.5, 22, 12);
         }},
        {"sidebar.left",
         [](QPainter& p, const QColor&) {
             p.drawRoundedRect(QRectF(2, 4, 20, 16), 3, 3);
             line(p, 9, 4, 9, 20);
             line(p, 4.5, 8, 6.5, 8);
             line(p, 4.5, 11, 6.5, 11);
         }},
        {"plus",
         [](QPainter& p, const QColor&) {
             line(p, 12, 4, 12, 20);
             line(p, 4, 12, 20, 12);
         }},
        {"plus.circle",
         [](QPainter& p, const QColor&) {
             circle(p, 12, 12, 9.5);
             line(p, 12, 7.5, 12, 16.5);
             line(p, 7.5, 12, 16.5, 12);
         }},
        {"pencil",
         [](QPainter& p, const QColor&) {
             QPainterPath pencil;
             pencil.moveTo(15.5, 4.5);
             pencil.lineTo(19.5, 8.5);
             pencil.lineTo(8.5, 19.5);
             pencil.lineTo(3.5, 20.5);
             pencil.lineTo(4.5, 15.5);
             pencil.closeSubpath();
             p.drawPath(pencil);
             line(p, 13, 7, 17, 11);
         }},
        {"textformat",
         [](QPainter& p, const QColor& c) {
             QPainterPath text;
             QFont font;
             font.setPixelSize(14);
             font.setBold(true);
             text.addText(QPointF(2, 18), font, QStringLiteral("Aa"));
             const QRectF bounds = text.boundingRect();
             text.translate(12 - bounds.center().x(), 0);
             fillPath(p, text, c);
         }},
        {"trash",
         [](QPainter& p, const QColor&) {
             line(p, 4, 6, 20, 6);
             p.drawRoundedRect(QRectF(9, 3, 6, 3), 1, 1);
             QPainterPath can;
             can.moveTo(6, 6);
             can.lineTo(7, 20.5);
             can.lineTo(17, 20.5);
             can.lineTo(18, 6);
             p.drawPath(can);
             line(p, 10, 10, 10, 17);
             line(p, 14, 10, 14, 17);
         }},
        {"wifi",
         [](QPainter& p, const QColor& c) {
             for (const qreal r : {5.5, 10.0, 14.5}) {
                 const QRectF box(12 - r, 20 - r, 2 * r, 2 * r);
                 p.drawArc(box, 50 * 16, 80 * 16);
             }
             fillPath(p, circlePath(12, 19, 1.8), c);
         }},
        {"network",
         [](QPainter& p, const QColor&) {
             circle(p, 12, 12, 9.5);
             p.drawEllipse(QPointF(12, 12), 4.2, 9.5);
             line(p, 2.5, 12, 21.5, 12);
             line(p, 4.2, 7, 19.8, 7);
             line(p, 4.2, 17, 19.8, 17);
         }},
        {"stethoscope",
         [](QPainter& p, const QColor&) {
             QPainterPath tube;
             tube.moveTo(5, 3);
             tube.lineTo(5, 9);
             tube.cubicTo(5, 14, 13, 14, 13, 9);
             tube.lineTo(13, 3);
             tube.moveTo(9, 12.8);
             tube.lineTo(9, 16);
             tube.cubicTo(9, 21, 17.5, 21, 17.5, 16);
             tube.lineTo(17.5, 14.5);
             p.drawPath(tube);
             circle(p, 17.5, 12, 2.5);
         }},
        {"chevron.down",
         [](QPainter& p, const QColor&) {
             line(p, 6, 9, 12, 15);
             line(p, 12, 15, 18, 9);
         }},
        {"chevron.right",
         [](QPainter& p, const QColor&) {
             line(p, 9, 6, 15, 12);
             line(p, 15, 12, 9, 18);
         }},
        {"arrow.down.circle",
         [](QPainter& p, const QColor&) {
             circle(p, 12, 12, 9.5);
             arrowDown(p, 12, 7, 16.5);
         }},
        {"arrow.down.circle.fill",
         [](QPainter& p, const QColor& c) {
             fillPath(p, circlePath(12, 12, 10.5).subtracted(arrowDownPath(12, 7, 16.5)), c);
         }},
        {"arrow.clockwise",
         [](QPainter& p, const QColor&) {
             p.drawArc(QRectF(4, 4, 16, 16), 70 * 16, -300 * 16);
             line(p, 15.5, 2.5, 14.7, 4.6);
             line(p, 14.7, 4.6, 17.3, 6.6);
         }},
        {"checkmark.circle",
         [](QPainter& p, const QColor&) {
             circle(p, 12, 12, 9.5);
             line(p, 7.5, 12.5, 10.5, 15.5);
             line(p, 10.5, 15.5, 16.5, 8.5);
         }},
        {"circle.fill", [](QPainter& p, const QColor& c) { fillPath(p, circlePath(12, 12, 8), c); }},
        {"circle", [](QPainter& p, const QColor&) { circle(p, 12, 12, 7.5); }},
        {"info.circle",
         [](QPainter& p, const QColor& c) {
             circle(p, 12, 12, 9.5);
             line(p, 12, 11, 12, 17);
             fillPath(p, circlePath(12, 7.5, 1.3), c);
         }},
        {"gearshape",
         [](QPainter& p, const QColor& c) {
             QPainterPath gear;
             for (int tooth = 0; tooth < 8; ++tooth) {
                 QPainterPath box;
                 box.addRoundedRect(QRectF(10, 1.5, 4, 5), 1, 1);
                 QTransform turn;
                 turn.translate(12, 12);
                 turn.rotate(tooth * 45);
                 turn.translate(-12, -12);
                 gear = gear.united(turn.map(box));
             }
             gear = gear.united(circlePath(12, 12, 7.5));
             fillPath(p, gear.subtracted(circlePath(12, 12, 3)), c);
         }},
        {"power",
         [](QPainter& p, const QColor&) {
             p.drawArc(QRectF(4, 4.5, 16, 16), 120 * 16, 300 * 16);
             line(p, 12, 2.5, 12, 11);
         }},
        {"keyboard",
         [](QPainter& p, const QColor& c) {
             p.drawRoundedRect(QRectF(2, 6, 20, 13), 2.5, 2.5);
             for (int row = 0; row < 2; ++row)
                 for (int key = 0; key < 5; ++key) fillPath(p, circlePath(5.5 + key * 3.25, 9.8 + row * 2.8, 0.9), c);
             line(p, 8, 15.8, 16, 15.8);
         }},
        {"lifepreserver",
         [](QPainter& p, const QColor&) {
             circle(p, 12, 12, 9.5);
             circle(p, 12, 12, 4.5);
             for (const qreal angle : {45.0, 135.0, 225.0, 315.0}) {
                 QTransform turn;
                 turn.translate(12, 12);
                 turn.rotate(angle);
                 p.drawLine(turn.map(QLineF(4.5, -1.8, 9.5, -1.8)));
                 p.drawLine(turn.map(QLineF(4.5, 1.8, 9.5, 1.8)));
             }
         }},
        {"paperplane",
         [](QPainter& p, const QColor&) {
             QPainterPath plane;
             plane.moveTo(21.5, 2.5);
             plane.lineTo(2.5, 10.5);
             plane.lineTo(10, 14);
             plane.lineTo(13.5, 21.5);
             plane.closeSubpath();
             p.drawPath(plane);
             line(p, 10, 14, 21.5, 2.5);
         }},
    };
    return table;
}

}  // namespace

bool SymbolDrawing::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    const auto found = drawings().find(symbol);
    if (found == drawings().end()) return false;
    paintOnGrid(painter, rect, color, [&](QPainter& p) { found->second(p, color); });
    return true;
}

void SymbolDrawing::paintOnGrid(QPainter& painter, const QRectF& rect, const QColor& color,
                                const std::function<void(QPainter&)>& draw) {
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.restore();
}

QPainterPath SymbolDrawing::roundedTriangle() {
    QPainterPath triangle;
    triangle.moveTo(12, 2.5);
    triangle.lineTo(22.5, 21);
    triangle.lineTo(1.5, 21);
    triangle.closeSubpath();
    QPainterPathStroker round;
    round.setWidth(2);
    round.setJoinStyle(Qt::RoundJoin);
    return triangle.united(round.createStroke(triangle));
}

}  // namespace orvanta::ui
