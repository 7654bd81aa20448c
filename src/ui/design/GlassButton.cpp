#include "ui/design/GlassButton.h"

#include "ui/design/GlassPainter.h"

#include <QPainter>

namespace orvanta::ui {

GlassButton::GlassButton(SurfaceShape shape, const QString& symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent), ShadowCaster(this), shape_(shape), symbol_(symbol) {
    setText(text);
    setFont(textFont(TextStyle::callout));
    ButtonChrome::prepare(*this);
}

void GlassButton::setTextStyle(TextStyle style, QFont::Weight weight) {
    setFont(textFont(style, weight));
    updateGeometry();
}

void GlassButton::setSymbolSize(int size) {
    symbolSize_ = size;
    updateGeometry();
}

void GlassButton::setSymbolWeightBold(bool bold) {
    symbolBold_ = bold;
    update();
}

void GlassButton::setPadding(int horizontal, int vertical) {
    paddingX_ = horizontal;
    paddingY_ = vertical;
    updateGeometry();
}

void GlassButton::setFixedButtonSize(QSize size) {
    fixedSize_ = size;
    updateGeometry();
}

void GlassButton::setTint(std::optional<ColorName> tint) {
    tint_ = tint;
    update();
}

void GlassButton::setForeground(ColorName color) {
    foreground_ = color;
    update();
}

ButtonContent GlassButton::content() const {
    return {.symbol = symbol_, .text = text(), .symbolSize = symbolSize_, .boldSymbol = symbolBold_};
}

QSize GlassButton::sizeHint() const {
    if (fixedSize_.isValid() && !fixedSize_.isEmpty()) return fixedSize_;
    return content().size(fontMetrics()) + QSize(2 * paddingX_, 2 * paddingY_);
}

bool GlassButton::hitButton(const QPoint& position) const { return shape_.path(rect()).contains(position); }

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> tint = tint_ ? std::optional(designFill(*tint_, palette())) : std::nullopt;
    GlassPainter::paintSurface(painter, rect(), shape_, tint, palette());
    const QPainterPath outline = shape_.path(rect());
    ButtonChrome::paintVeil(painter, outline, *this);
    ButtonChrome::paintFocusRing(painter, outline, *this);
    content().paint(painter, rect(), fontMetrics(), ButtonChrome::foreground(*this, foreground_));
}

}  // namespace orvanta::ui
