#include "ui/mainwindow/PaneSplitter.h"

#include "ui/mainwindow/PaneDivider.h"

namespace orvanta::ui {

PaneSplitter::PaneSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* PaneSplitter::createHandle() { return new PaneDivider(orientation(), this); }

}  // namespace orvanta::ui
