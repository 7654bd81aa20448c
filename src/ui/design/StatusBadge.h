#pragma once

#include "app/BridgeStatus.h"

#include <QWidget>

class QTextLayout;

namespace orvanta::ui {

// The status symbol and text in the status colour (caption, semibold) on a capsule of the
// colour at 12 %, padded 8 × 4. A text wider than the room it is given wraps onto further
// lines (an error's message is what tells the user what to do), the symbol beside the first;
// a badge of several lines keeps the capsule's round ends at the one-line radius.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(const BridgeStatus& status = BridgeStatus::off(), QWidget* parent = nullptr);

    void setStatus(const BridgeStatus& status);
    const BridgeStatus& status() const { return status_; }
    // The status text of the presentation table, as shown before any eliding.
    QString text() const;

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

    BridgeStatus status_;
};

}  // namespace orvanta::ui
