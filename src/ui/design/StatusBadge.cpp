#include "ui/design/StatusBadge.h"

#include "ui/design/PlainText.h"
#include "ui/design/StatusPresentation.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"

#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int paddingX = 8;
constexpr int paddingY = 4;
constexpr int symbolGap = 4;

QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
}  // namespace

StatusBadge::StatusBadge(const BridgeStatus& status, QWidget* parent) : QWidget(parent), status_(status) {
    setFont(textFont(TextStyle::caption, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setToolTip(plainTextToolTip(text()));
}

void StatusBadge::setStatus(const BridgeStatus& status) {
    if (status == status_) return;
    status_ = status;
    setToolTip(plainTextToolTip(text()));
    updateGeometry();
    update();
}

QString StatusBadge::text() const { return StatusPresentation::of(status_).text; }

int StatusBadge::symbolSize() const { return fontMetrics().height(); }

QSize StatusBadge::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {paddingX * 2 + symbolSize() + symbolGap + metrics.horizontalAdvance(oneLine(text())) + 1,
            paddingY * 2 + metrics.height()};
}

QSize StatusBadge::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {paddingX * 2 + symbolSize() + symbolGap + metrics.horizontalAdvance(QStringLiteral("Off")),
            paddingY * 2 + metrics.height()};
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StatusPresentation look = StatusPresentation::of(status_);
    const QColor color = designColor(look.color, palette());
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.12));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QRect content = rect().adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const int side = symbolSize();
    Symbols::paint(painter, QRectF(content.left(), content.center().y() - side / 2.0 + 0.5, side, side), look.symbol,
                   color);
    const QRect textRect = content.adjusted(side + symbolGap, 0, 0, 0);
    painter.setPen(color);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(oneLine(look.text), Qt::ElideRight, textRect.width()));
}

}  // namespace orvanta::ui
