#include "ui/design/SymbolView.h"

#include "ui/design/Symbols.h"

#include <QPainter>

namespace orvanta::ui {

SymbolView::SymbolView(const QString& symbol, int size, ColorName color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolView::setColor(ColorName color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void SymbolView::setRotation(qreal degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    update();
}

void SymbolView::setSymbolSize(int size) {
    size_ = size;
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const { return {size_, size_}; }

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(rotation_);
    painter.translate(-centre);
    const QRectF box(centre.x() - size_ / 2.0, centre.y() - size_ / 2.0, size_, size_);
    Symbols::paint(painter, box, symbol_, designColor(color_, palette()));
}

}  // namespace orvanta::ui
