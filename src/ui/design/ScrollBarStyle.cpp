#include "ui/design/ScrollBarStyle.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace orvanta::ui {

void applySlimScrollBar(QAbstractScrollArea* area) {
    // palette(window-text) resolves at paint time, so the handle follows the palette.
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px;"
                       " min-height: 24px; margin: 2px 2px 2px 2px; }"
                       "QScrollBar::handle:vertical:hover { background: rgba(128, 128, 128, 170); }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

}  // namespace orvanta::ui
