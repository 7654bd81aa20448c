#include "ui/design/GlassButton.h"

#include "ui/design/GlassPainter.h"
#include "ui/design/Symbols.h"

#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int gap = 5;
}

GlassButton::GlassButton(SurfaceShape shape, const QString& symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent), shape_(shape), symbol_(symbol) {
    setText(text);
    setFont(textFont(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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

int GlassButton::symbolPixels() const { return symbolSize_ > 0 ? symbolSize_ : fontMetrics().height(); }

QSize GlassButton::sizeHint() const {
    if (fixedSize_.isValid() && !fixedSize_.isEmpty()) return fixedSize_;
    const QFontMetrics metrics = fontMetrics();
    int width = symbol_.isEmpty() ? 0 : symbolPixels();
    if (!text().isEmpty()) width += (width ? gap : 0) + metrics.horizontalAdvance(text());
    const int height = std::max(symbol_.isEmpty() ? 0 : symbolPixels(), text().isEmpty() ? 0 : metrics.height());
    return {width + 2 * paddingX_, height + 2 * paddingY_};
}

bool GlassButton::hitButton(const QPoint& position) const { return shape_.path(rect()).contains(position); }

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> tint = tint_ ? std::optional(designFill(*tint_, palette())) : std::nullopt;
    GlassPainter::paintSurface(painter, rect(), shape_, tint, palette());
    if (isDown() || underMouse()) {
        // Feedback under the pointer: a faint veil over the glass, darker while pressed.
        const bool dark = isDarkPalette(palette());
        const int alpha = isDown() ? 40 : 18;
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
        painter.drawPath(shape_.path(rect()));
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, palette()), 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape_.path(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }

    QColor color = designColor(foreground_, palette());
    if (!isEnabled()) color = withOpacity(color, 0.4);
    const QFontMetrics metrics = fontMetrics();
    const int side = symbolPixels();
    int contentWidth = symbol_.isEmpty() ? 0 : side;
    if (!text().isEmpty()) contentWidth += (contentWidth ? gap : 0) + metrics.horizontalAdvance(text());
    qreal x = (width() - contentWidth) / 2.0;
    const qreal centreY = height() / 2.0;
    if (!symbol_.isEmpty()) {
        const QRectF box(x, centreY - side / 2.0, side, side);
        Symbols::paint(painter, box, symbol_, color);
        if (symbolBold_) Symbols::paint(painter, box.translated(0.35, 0), symbol_, color);
        x += side + gap;
    }
    if (!text().isEmpty()) {
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         text());
    }
}

void GlassButton::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    notifyHost(this);
}

void GlassButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    notifyHost(this);
}

void GlassButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    notifyHost(this);
}

void GlassButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    notifyHost(this);
}

}  // namespace orvanta::ui
