#include "ui/design/PlainButton.h"

#include "ui/design/Symbols.h"

#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int gap = 4;
constexpr int padding = 2;
}  // namespace

PlainButton::PlainButton(const QString& symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(text);
    setFont(textFont(TextStyle::body));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void PlainButton::setColor(ColorName color) {
    color_ = color;
    update();
}

void PlainButton::setTextStyle(TextStyle style, QFont::Weight weight) {
    setFont(textFont(style, weight));
    updateGeometry();
}

void PlainButton::setSymbolSize(int size) {
    symbolSize_ = size;
    updateGeometry();
    update();
}

void PlainButton::setSymbolRotation(qreal degrees) {
    rotation_ = degrees;
    update();
}

int PlainButton::symbolPixels() const { return symbolSize_ > 0 ? symbolSize_ : fontMetrics().height(); }

QSize PlainButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    if (!symbol_.isEmpty()) width += symbolPixels();
    if (!text().isEmpty()) width += (width ? gap : 0) + metrics.horizontalAdvance(text());
    const int height = std::max(symbol_.isEmpty() ? 0 : symbolPixels(), text().isEmpty() ? 0 : metrics.height());
    return {width + 2 * padding, height + 2 * padding};
}

void PlainButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlainButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor color = designColor(color_, palette());
    if (!isEnabled())
        color = withOpacity(color, 0.4);
    else if (isDown())
        color = withOpacity(color, 0.6);
    else if (hovered_)
        color = color_ == ColorName::secondary ? designColor(ColorName::primary, palette()) : color.lighter(115);

    const QRect content = rect().adjusted(padding, padding, -padding, -padding);
    int x = content.left() + (content.width() - (sizeHint().width() - 2 * padding)) / 2;
    if (!symbol_.isEmpty()) {
        const int side = symbolPixels();
        const QRectF box(x, content.center().y() - side / 2.0 + 0.5, side, side);
        painter.save();
        painter.translate(box.center());
        painter.rotate(rotation_);
        painter.translate(-box.center());
        Symbols::paint(painter, box, symbol_, color);
        painter.restore();
        x += side + gap;
    }
    if (!text().isEmpty()) {
        painter.setPen(color);
        painter.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, palette()), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

}  // namespace orvanta::ui
