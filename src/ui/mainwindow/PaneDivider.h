#pragma once

#include <QSplitterHandle>

namespace orvanta::ui {

// The handle between sidebar and detail: a hairline in the separator colour, with a strip 8
// wide centred on it that takes the pointer (the resize cursor over it) and drags it. The
// strip lies over the panes' edges: the splitter lays the handle out 1 wide and widens it by
// its margins, and only the line is drawn.
class PaneDivider : public QSplitterHandle {
    Q_OBJECT
public:
    PaneDivider(Qt::Orientation orientation, QSplitter* parent);

    static constexpr int stripWidth = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyStrip();

    // Where in the line the press was: the drag keeps that point under the pointer.
    int pressOffset_ = 0;
};

}  // namespace orvanta::ui
