#include "ui/entry/MenuBarLabel.h"

#include "ui/design/Colors.h"
#include "ui/design/Symbols.h"
#include "ui/models/StatusPresentation.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace orvanta::ui {
namespace {

constexpr qreal symbolSize = 16;
constexpr qreal dotSize = 6;

}  // namespace

QRectF MenuBarLabel::symbolRect() { return {3, 4, symbolSize, symbolSize}; }

QRectF MenuBarLabel::dotRect() {
    const QRectF symbol = symbolRect();
    // Aligned to the symbol's top-trailing corner, then offset (+5, -3).
    return {symbol.right() - dotSize + 5, symbol.top() - 3, dotSize, dotSize};
}

void MenuBarLabel::paint(QPainter& painter, const QRectF& target, const QPalette& palette) const {
    // Rectangles scaled to the target rather than a scaled painter: the symbol is then drawn
    // from an icon of the size it shows at, not an enlarged small one.
    const qreal scale = std::min(target.width(), target.height()) / canvasSize;
    const auto place = [&](const QRectF& rect) {
        return QRectF(target.topLeft() + rect.topLeft() * scale, rect.size() * scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, place(symbolRect()), statusSymbolName(status_), statusColor(status_, palette));
    if (hasUpdate_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(designColor(ColorName::blue, palette));
        painter.drawEllipse(place(dotRect()));
    }
    painter.restore();
}

QPixmap MenuBarLabel::pixmap(int size) const {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, size, size), QGuiApplication::palette());
    return picture;
}

QIcon MenuBarLabel::icon() const {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(pixmap(size));
    return icon;
}

QString MenuBarLabel::toolTip() const { return "Orvanta\n" + StatusPresentation::of(status_).text; }

}  // namespace orvanta::ui
