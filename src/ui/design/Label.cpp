#include "ui/design/Label.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

namespace orvanta::ui {

namespace {

QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return text;
}

}  // namespace

Label::Label(const QString& text, TextStyle style, ColorName color, QWidget* parent) : QLabel(parent), color_(color) {
    setTextFormat(Qt::PlainText);
    // Its own colour role: inside a button a label would inherit ButtonText, which the
    // design colour does not set.
    setForegroundRole(QPalette::WindowText);
    setText(text);
    setFont(textFont(style));
    applyColor();
}

void Label::setTextStyle(TextStyle style) { setFont(textFont(style)); }

void Label::setTextStyle(TextStyle style, QFont::Weight weight) { setFont(textFont(style, weight)); }

void Label::setMonospaced(TextStyle style) { setFont(monospacedFont(style)); }

void Label::setColor(ColorName color) {
    if (color == color_) return;
    color_ = color;
    applyColor();
}

void Label::setElided(bool elided) {
    elided_ = elided;
    if (elided) setWordWrap(false);
    updateGeometry();
    update();
}

void Label::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

QString Label::displayedText() const {
    if (!elided_) return text();
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, contentsRect().width());
}

QSize Label::sizeHint() const {
    if (!elided_) return QLabel::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(oneLine(text())) + margins.left() + margins.right() + 1,
            metrics.height() + margins.top() + margins.bottom()};
}

QSize Label::minimumSizeHint() const {
    if (!elided_) return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applyingColor_) applyColor();
}

void Label::paintEvent(QPaintEvent* event) {
    if (!elided_ || textInteractionFlags() & Qt::TextSelectableByMouse) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, displayedText());
}

void Label::applyColor() {
    // The colour comes from the application's palette, not this label's own, whose text
    // colour is the one being set.
    applyingColor_ = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, designColor(color_, QGuiApplication::palette()));
    own.setColor(QPalette::Text, designColor(color_, QGuiApplication::palette()));
    setPalette(own);
    applyingColor_ = false;
}

}  // namespace orvanta::ui
