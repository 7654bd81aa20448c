#include "ui/mainwindow/PaneDivider.h"

#include <QMouseEvent>

#include <cmath>

namespace orvanta::ui {

PaneDivider::PaneDivider(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
    setFixedWidth(stripWidth);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PaneDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressedAt_ = event->globalPosition();
    dragging_ = false;
    event->accept();
}

void PaneDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    const QPointF moved = event->globalPosition() - *pressedAt_;
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 1) return;
    dragging_ = true;
    emit dragChanged(moved.x());
    event->accept();
}

void PaneDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool wasDragging = dragging_;
    pressedAt_.reset();
    dragging_ = false;
    if (wasDragging) emit dragEnded();
    event->accept();
}

}  // namespace orvanta::ui
