#include "ui/mainwindow/PaneDivider.h"

#include "ui/design/Colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvanta::ui {

PaneDivider::PaneDivider(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {
    setCursor(Qt::SplitHCursor);
    applyStrip();
}

void PaneDivider::applyStrip() {
    // 3 before the line and 4 after it; the splitter widens the handle by these margins.
    setContentsMargins(stripWidth / 2 - 1, 0, stripWidth / 2, 0);
    // The whole strip takes the pointer; only the line is painted over the panes.
    setAttribute(Qt::WA_MouseNoMask);
    setMask(QRegion(contentsRect()));
}

void PaneDivider::resizeEvent(QResizeEvent* event) {
    // Not QSplitterHandle's: it gives a 1-wide handle a narrower strip of its own.
    QWidget::resizeEvent(event);
    applyStrip();
}

void PaneDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressOffset_ = event->position().toPoint().x() - contentsMargins().left();
    QSplitterHandle::mousePressEvent(event);
}

void PaneDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QSplitterHandle::mouseMoveEvent(event);
        return;
    }
    // The line's new place: where the pointer is, less where on the line it pressed. (The
    // handle's own move measures from the strip's edge, which is its margin off the line.)
    moveSplitter(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()).x() - pressOffset_);
}

void PaneDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillRect(contentsRect(), withOpacity(text, isDarkPalette(palette()) ? 0.16 : 0.12));
}

}  // namespace orvanta::ui
