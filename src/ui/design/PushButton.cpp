#include "ui/design/PushButton.h"

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

PushButton::PushButton(const QString& text, Style style, Size size, QWidget* parent)
    : QPushButton(text, parent), style_(style), size_(size) {
    setFont(size == Size::small ? textFont(TextStyle::subheadline) : textFont(TextStyle::body));
    ButtonChrome::prepare(*this);
    // A push button takes the focus when clicked, as the desktop's own do.
    setFocusPolicy(Qt::StrongFocus);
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
    const ButtonContent content{.symbol = symbol_, .text = text(), .symbolSize = metrics.height() - 2};
    const int width = content.size(metrics).width() + 2 * horizontalPadding();
    return {std::max(width, controlHeight() * 2), std::max(controlHeight(), metrics.height() + 6)};
}

void PushButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = isDarkPalette(pal);
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = size_ == Size::large ? 8 : 6;
    // A filled look only while it can be pressed; disabled, both styles are the same quiet grey.
    const bool filled = style_ == Style::prominent && isEnabled();

    QColor fill;
    QColor border = Qt::transparent;
    QColor foreground;
    if (filled) {
        fill = role_ == Role::destructive ? legibleOn(designFill(ColorName::red, pal), Qt::white, 4.6)
                                          : prominentFill(pal);
        foreground = QColor(255, 255, 255);
    } else {
        fill = dark ? QColor(255, 255, 255, 30) : QColor(255, 255, 255);
        border = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 40);
        foreground = role_ == Role::destructive && style_ == Style::bordered ? designColor(ColorName::red, pal)
                                                                             : designColor(ColorName::primary, pal);
    }
    if (!isEnabled()) {
        fill = dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10);
        border = dark ? QColor(255, 255, 255, 24) : QColor(0, 0, 0, 22);
    }

    if (!filled && !dark && isEnabled()) {
        // A hairline shadow under the light bordered button.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawRoundedRect(body.translated(0, 0.7), radius, radius);
    }
    QPainterPath outline;
    outline.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(outline);
    ButtonChrome::paintVeil(painter, outline, *this);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()), radius + 1, radius + 1);
    ButtonChrome::paintFocusRing(painter, ring, *this);

    ButtonContent content{.symbol = symbol_, .text = text(), .symbolSize = fontMetrics().height() - 2};
    content.paint(painter, rect(), fontMetrics(), isEnabled() ? foreground : withOpacity(foreground, 0.45));
}

}  // namespace orvanta::ui
