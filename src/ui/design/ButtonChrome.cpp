#include "ui/design/ButtonChrome.h"

#include "ui/design/Symbols.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvanta::ui {

int ButtonContent::symbolPixels(const QFontMetrics& metrics) const {
    return symbolSize > 0 ? symbolSize : metrics.height();
}

QSize ButtonContent::size(const QFontMetrics& metrics) const {
    const bool hasSymbol = !symbol.isEmpty();
    const bool hasText = !text.isEmpty();
    int width = hasSymbol ? symbolPixels(metrics) : 0;
    if (hasText) width += (hasSymbol ? gap : 0) + metrics.horizontalAdvance(text);
    const int height = std::max(hasSymbol ? symbolPixels(metrics) : 0, hasText ? metrics.height() : 0);
    return {width, height};
}

void ButtonContent::paint(QPainter& painter, const QRectF& box, const QFontMetrics& metrics,
                          const QColor& color) const {
    const QSize content = size(metrics);
    qreal x = box.left() + (box.width() - content.width()) / 2.0;
    const qreal centreY = box.center().y();
    if (!symbol.isEmpty()) {
        const int side = symbolPixels(metrics);
        const QRectF symbolBox(x, centreY - side / 2.0, side, side);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (rotation != 0) {
            painter.translate(symbolBox.center());
            painter.rotate(rotation);
            painter.translate(-symbolBox.center());
        }
        Symbols::paint(painter, symbolBox, symbol, color);
        // Bold: the stroke drawn again a third of a pixel over.
        if (boldSymbol) Symbols::paint(painter, symbolBox.translated(0.35, 0), symbol, color);
        painter.restore();
        x += side + gap;
    }
    if (!text.isEmpty()) {
        painter.save();
        painter.setPen(color);
        painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter.restore();
    }
}

namespace ButtonChrome {

void prepare(QAbstractButton& button) {
    button.setCursor(Qt::PointingHandCursor);
    button.setAttribute(Qt::WA_Hover);
    button.setFocusPolicy(Qt::TabFocus);
    button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void paintVeil(QPainter& painter, const QPainterPath& shape, const QAbstractButton& button) {
    if (!button.isEnabled() || !(button.isDown() || button.underMouse())) return;
    const int alpha = button.isDown() ? 36 : 16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDarkPalette(button.palette()) ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
    painter.drawPath(shape);
    painter.restore();
}

bool showsFocus(const QWidget& widget) {
    // Once the keyboard has moved the focus in its window, as the desktop's own styles do: a
    // window that just opened shows no ring on the button that happens to hold the focus.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QAbstractButton& button) {
    if (!showsFocus(button)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal width = 2;
    painter.setPen(QPen(withOpacity(designColor(ColorName::accent, button.palette()), 0.7), width));
    painter.setBrush(Qt::NoBrush);
    // The ring's pen straddles the path: scaled in about its centre so the ring lies inside.
    const QRectF bounds = shape.boundingRect();
    QTransform inset;
    if (bounds.width() > width && bounds.height() > width) {
        inset.translate(bounds.center().x(), bounds.center().y());
        inset.scale((bounds.width() - width) / bounds.width(), (bounds.height() - width) / bounds.height());
        inset.translate(-bounds.center().x(), -bounds.center().y());
    }
    painter.drawPath(inset.map(shape));
    painter.restore();
}

QColor foreground(const QAbstractButton& button, QColor color) {
    if (!button.isEnabled()) return withOpacity(color, 0.4);
    if (button.isDown()) return withOpacity(color, 0.6);
    return color;
}

QColor foreground(const QAbstractButton& button, ColorName color) {
    return foreground(button, designColor(color, button.palette()));
}

}  // namespace ButtonChrome

}  // namespace orvanta::ui
