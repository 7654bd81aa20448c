#pragma once

class QAbstractScrollArea;

namespace orvanta::ui {

// Gives a scroll area's vertical bar the design's slim look: a rounded handle on a clear
// track, no arrow buttons. Follows light and dark (the handle is the foreground, faint).
void applySlimScrollBar(QAbstractScrollArea* area);

}  // namespace orvanta::ui
