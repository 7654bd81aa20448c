#include "ui/design/ScrollColumn.h"

#include "ui/design/ScrollBarStyle.h"
#include "ui/design/SurfaceHost.h"

#include <QBoxLayout>

namespace orvanta::ui {

ScrollColumn::ScrollColumn(int spacing, int inset, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    applySlimScrollBar(this);

    content_ = new SurfaceHost;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(inset, inset, inset, inset);
    column_->setSpacing(spacing);
    setWidget(content_);
    // setWidget() turns the widget's background filling on; the column must stay see-through.
    content_->setAutoFillBackground(false);
}

}  // namespace orvanta::ui
