#include "ui/design/StatusBadge.h"

#include "ui/design/PlainText.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::ui {

namespace {
constexpr int paddingX = 8;
constexpr int paddingY = 4;
constexpr int symbolGap = 4;
}  // namespace

StatusBadge::StatusBadge(StatusLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setFont(textFont(TextStyle::caption, QFont::DemiBold));
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setToolTip(plainTextToolTip(text()));
}

void StatusBadge::setLook(const StatusLook& look) {
    if (look == look_) return;
    look_ = look;
    setToolTip(plainTextToolTip(text()));
    updateGeometry();
    update();
}

int StatusBadge::symbolSize() const { return fontMetrics().height(); }

void StatusBadge::layOut(QTextLayout& layout, qreal width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line break in a message breaks the line here too.
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

QSize StatusBadge::sizeHint() const {
    // One line wide; narrower room makes it wrap (heightForWidth).
    QTextLayout layout;
    layOut(layout, 1e6);
    qreal natural = 0;
    for (int i = 0; i < layout.lineCount(); ++i) natural = std::max(natural, layout.lineAt(i).naturalTextWidth());
    const int textWidth = static_cast<int>(std::ceil(natural));
    return {paddingX * 2 + symbolSize() + symbolGap + textWidth + 1, paddingY * 2 + fontMetrics().height()};
}

QSize StatusBadge::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {paddingX * 2 + symbolSize() + symbolGap + metrics.horizontalAdvance(QStringLiteral("Off")),
            paddingY * 2 + metrics.height()};
}

int StatusBadge::heightForWidth(int width) const {
    QTextLayout layout;
    layOut(layout, width - paddingX * 2 - symbolSize() - symbolGap);
    const int textHeight =
        std::max(fontMetrics().height(), static_cast<int>(std::ceil(layout.boundingRect().height())));
    return paddingY * 2 + textHeight;
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = designColor(look_.color, palette());
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = (paddingY * 2 + fontMetrics().height()) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(designFill(look_.color, palette()), 0.12));
    painter.drawRoundedRect(capsule, radius, radius);

    const QRect content = rect().adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const int side = symbolSize();
    QTextLayout layout;
    layOut(layout, content.width() - side - symbolGap);
    // Centred in the height given, which the layout may make taller than the text.
    const qreal textHeight = std::max<qreal>(fontMetrics().height(), layout.boundingRect().height());
    const qreal top = content.top() + std::max<qreal>(0, (content.height() - textHeight) / 2);
    Symbols::paint(painter, QRectF(content.left(), top + 0.5, side, side), look_.symbol, color);
    painter.setPen(color);
    layout.draw(&painter, QPointF(content.left() + side + symbolGap, top));
}

}  // namespace orvanta::ui
