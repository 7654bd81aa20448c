#pragma once

#include "ui/design/StatusLook.h"

#include <QWidget>

class QTextLayout;

namespace orvanta::ui {

// A status's symbol and text in its colour (caption, semibold) on a capsule of the colour's
// fill at 12 %, padded 8 × 4. A text wider than the room it is given wraps onto further
// lines (an error's message is what tells the user what to do), the symbol beside the first;
// a badge of several lines keeps the capsule's round ends at the one-line radius.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(StatusLook look = {}, QWidget* parent = nullptr);

    void setLook(const StatusLook& look);
    const StatusLook& look() const { return look_; }
    // The text as given, before any wrapping.
    QString text() const { return look_.text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSize() const;
    // The text laid out in lines no wider than `width`; its height is the text's.
    void layOut(QTextLayout& layout, qreal width) const;

    StatusLook look_;
};

}  // namespace orvanta::ui
