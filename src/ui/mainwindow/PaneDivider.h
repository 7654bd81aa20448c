#pragma once

#include <QWidget>

#include <optional>

namespace orvanta::ui {

// The transparent strip, 8 wide, laid over the line between sidebar and detail: the resize
// cursor over it, and a drag that starts once the pointer has moved 1 point. It reports the
// horizontal translation since the drag began; the main window turns it into a width.
class PaneDivider : public QWidget {
    Q_OBJECT
public:
    explicit PaneDivider(QWidget* parent = nullptr);

    static constexpr int stripWidth = 8;

signals:
    void dragChanged(qreal translation);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the press was, in screen coordinates: the strip itself moves with the drag.
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

}  // namespace orvanta::ui
