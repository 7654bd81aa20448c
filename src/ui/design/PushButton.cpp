#include "ui/design/PushButton.h"

#include "ui/design/Colors.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"

#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int symbolGap = 5;
}

PushButton::PushButton(const QString& text, Style style, Size size, QWidget* parent)
    : QPushButton(text, parent), style_(style), size_(size) {
    setFont(size == Size::small ? textFont(TextStyle::subheadline) : textFont(TextStyle::body));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PushButton::setRole(Role role) {
    role_ = role;
    update();
}

void PushButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

int PushButton::controlHeight() const {
    switch (size_) {
        case Size::small: return 22;
        case Size::regular: return 26;
        case Size::large: return 32;
    }
    return 26;
}

int PushButton::horizontalPadding() const { return size_ == Size::large ? 16 : (size_ == Size::small ? 8 : 12); }

QSize PushButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding();
    if (!symbol_.isEmpty()) width += metrics.height() + symbolGap;
    return {std::max(width, controlHeight() * 2), std::max(controlHeight(), metrics.height() + 6)};
}

void PushButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = isDarkPalette(pal);
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = size_ == Size::large ? 8 : 6;

    QColor fill;
    QColor border = Qt::transparent;
    QColor foreground;
    if (style_ == Style::prominent) {
        fill = prominentFill(pal);
        if (role_ == Role::destructive) fill = designColor(ColorName::red, pal);
        foreground = QColor(255, 255, 255);
    } else {
        fill = dark ? QColor(255, 255, 255, 30) : QColor(255, 255, 255);
        border = dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 40);
        foreground =
            role_ == Role::destructive ? designColor(ColorName::red, pal) : designColor(ColorName::primary, pal);
    }
    if (isDown())
        fill =
            style_ == Style::prominent ? fill.darker(115) : (dark ? QColor(255, 255, 255, 50) : QColor(230, 230, 230));
    else if (underMouse() && isEnabled())
        fill =
            style_ == Style::prominent ? fill.lighter(108) : (dark ? QColor(255, 255, 255, 40) : QColor(248, 248, 248));
    if (!isEnabled()) {
        fill = withOpacity(fill, 0.5);
        foreground = withOpacity(foreground, 0.45);
    }

    if (style_ == Style::bordered && !dark) {
        // A hairline shadow under the light bordered button.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawRoundedRect(body.translated(0, 0.7), radius, radius);
    }
    painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, pal), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius + 1, radius + 1);
    }

    const QFontMetrics metrics = fontMetrics();
    const int side = metrics.height() - 2;
    const int contentWidth = metrics.horizontalAdvance(text()) + (symbol_.isEmpty() ? 0 : side + symbolGap);
    qreal x = (width() - contentWidth) / 2.0;
    if (!symbol_.isEmpty()) {
        Symbols::paint(painter, QRectF(x, height() / 2.0 - side / 2.0, side, side), symbol_, foreground);
        x += side + symbolGap;
    }
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     text());
}

}  // namespace orvanta::ui
