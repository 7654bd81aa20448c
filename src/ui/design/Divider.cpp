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

void Divider::setLeadingIndent(int indent) {
    indent_ = indent;
    update();
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    QRect line = rect();
    if (orientation_ == Qt::Horizontal) {
        if (layoutDirection() == Qt::RightToLeft)
            line.setRight(line.right() - indent_);
        else
            line.setLeft(line.left() + indent_);
    }
    painter.fillRect(line, withOpacity(text, isDarkPalette(palette()) ? 0.16 : 0.12));
}

}  // namespace orvanta::ui
