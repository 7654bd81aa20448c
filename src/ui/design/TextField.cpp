#include "ui/design/TextField.h"

#include "ui/design/Colors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int paddingX = 6;
constexpr int paddingY = 4;
constexpr qreal radius = 5;
}  // namespace

TextField::TextField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    // The frame is ours; the line edit draws the text, the selection and the cursor.
    setFrame(false);
    setTextMargins(paddingX, paddingY, paddingX, paddingY);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColors();
}

QSize TextField::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    size.setHeight(std::max(size.height(), fontMetrics().height() + 2 * paddingY + 2));
    return size;
}

QSize TextField::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    size.setHeight(sizeHint().height());
    return size;
}

void TextField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette app = QGuiApplication::palette();
        const bool dark = isDarkPalette(app);
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = dark ? QColor(255, 255, 255, 14) : QColor(255, 255, 255);
        QColor edge = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 70);
        if (!isEnabled()) {
            fill = withOpacity(fill, 0.5);
            edge = withOpacity(edge, 0.5);
        }
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, radius, radius);
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(designColor(ColorName::accent, app), 0.8), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
        }
    }
    QLineEdit::paintEvent(event);
}

void TextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applyingColors_) applyColors();
}

void TextField::applyColors() {
    // From the application's palette, as the labels do: this field's own is the one being set.
    applyingColors_ = true;
    const QPalette app = QGuiApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::Base, Qt::transparent);
    own.setColor(QPalette::Text, designColor(ColorName::primary, app));
    own.setColor(QPalette::PlaceholderText, designColor(ColorName::tertiary, app));
    setPalette(own);
    applyingColors_ = false;
}

}  // namespace orvanta::ui
