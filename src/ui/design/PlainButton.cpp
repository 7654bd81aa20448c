#include "ui/design/PlainButton.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

namespace {
constexpr int padding = 2;
}  // namespace

PlainButton::PlainButton(const QString& symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(text);
    setFont(textFont(TextStyle::body));
    ButtonChrome::prepare(*this);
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

ButtonContent PlainButton::content() const {
    return {.symbol = symbol_, .text = text(), .symbolSize = symbolSize_, .gap = 4, .rotation = rotation_};
}

QSize PlainButton::sizeHint() const { return content().size(fontMetrics()) + QSize(2 * padding, 2 * padding); }

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = designColor(color_, palette());
    if (isEnabled() && !isDown() && underMouse())
        color = color_ == ColorName::secondary ? designColor(ColorName::primary, palette()) : color.lighter(115);
    content().paint(painter, QRectF(rect()).adjusted(padding, padding, -padding, -padding), fontMetrics(),
                    ButtonChrome::foreground(*this, color));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 4, 4);
    ButtonChrome::paintFocusRing(painter, outline, *this);
}

}  // namespace orvanta::ui
