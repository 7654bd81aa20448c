#include "ui/design/CheckBox.h"

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

namespace {
constexpr int box = 14;
constexpr int ringMargin = 2;  // room for the focus ring around the box
constexpr int textGap = 6;
}  // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setFont(textFont(TextStyle::body));
    setAttribute(Qt::WA_Hover);
}

QSize CheckBox::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int side = box + 2 * ringMargin;
    if (text().isEmpty()) return {side, side};
    return {side + textGap + metrics.horizontalAdvance(text()), std::max(side, metrics.height())};
}

bool CheckBox::hitButton(const QPoint& position) const { return rect().contains(position); }

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = isDarkPalette(pal);
    const QRectF square(ringMargin + 0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
    const bool ticked = checkState() != Qt::Unchecked;

    QColor fill;
    QColor edge;
    if (ticked && isEnabled()) {
        fill = prominentFill(pal);
        edge = fill;
    } else {
        fill = dark ? QColor(255, 255, 255, 20) : QColor(255, 255, 255);
        // Grey enough to see against a card in either mode (3:1 for a control's edge).
        edge = dark ? QColor(255, 255, 255, 130) : QColor(0, 0, 0, 120);
        if (!isEnabled()) edge = withOpacity(edge, 0.5);
    }
    if (isDown()) fill = fill.darker(110);
    QPainterPath outline;
    outline.addRoundedRect(square, 3.5, 3.5);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawPath(outline);
    if (underMouse() && isEnabled() && !ticked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(255, 255, 255, 16) : QColor(0, 0, 0, 12));
        painter.drawPath(outline);
    }

    if (ticked) {
        QPen tick(isEnabled() ? QColor(Qt::white) : withOpacity(designColor(ColorName::primary, pal), 0.4), 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        const qreal x = square.left();
        const qreal y = square.top();
        if (checkState() == Qt::PartiallyChecked) {
            painter.drawLine(QPointF(x + 3.5, y + 6.5), QPointF(x + 9.5, y + 6.5));
        } else {
            QPainterPath mark;
            mark.moveTo(x + 3, y + 6.8);
            mark.lineTo(x + 5.6, y + 9.4);
            mark.lineTo(x + 10.2, y + 3.8);
            painter.drawPath(mark);
        }
    }

    if (ButtonChrome::showsFocus(*this)) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, pal), 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square.adjusted(-1.5, -1.5, 1.5, 1.5), 5, 5);
    }

    if (!text().isEmpty()) {
        QColor color = designColor(ColorName::primary, pal);
        if (!isEnabled()) color = withOpacity(color, 0.4);
        painter.setPen(color);
        const qreal left = box + 2 * ringMargin + textGap;
        painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

}  // namespace orvanta::ui
