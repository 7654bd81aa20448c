#include "ui/design/Divider.h"

#include "ui/design/Colors.h"

#include <QPainter>

namespace orvanta::ui {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QSize Divider::sizeHint() const { return orientation_ == Qt::Horizontal ? QSize(1, 1) : QSize(1, 1); }

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillRect(rect(), withOpacity(text, isDarkPalette(palette()) ? 0.16 : 0.12));
}

}  // namespace orvanta::ui
