#pragma once

#include <QSplitter>

namespace orvanta::ui {

// The main window's two panes side by side: the sidebar, which keeps its width while the
// window resizes and is dragged between its minimum and maximum widths, and the detail,
// which takes the rest. Its handle is a PaneDivider; neither pane collapses.
class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit PaneSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace orvanta::ui
