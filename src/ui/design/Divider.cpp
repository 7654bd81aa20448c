#include "ui/design/Divider.h"

#include "ui/design/Colors.h"

#include <QPainter>

namespace orvanta::ui {

Divider::Divider(int leadingIndent, QWidget* parent) : QWidget(parent), indent_(leadingIndent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

QSize Divider::sizeHint() const { return {indent_ + 1, 1}; }

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor line = isDarkPalette(palette()) ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 26);
    const int left = layoutDirection() == Qt::RightToLeft ? 0 : indent_;
    painter.fillRect(QRect(left, 0, width() - indent_, 1), line);
}

}  // namespace orvanta::ui
