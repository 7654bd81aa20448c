#pragma once

#include "app/BridgeStatus.h"

#include <QWidget>

namespace orvanta::ui {

// The status symbol and text in the status colour (caption, semibold) on a capsule of the
// colour at 12 %, padded 8 × 4. A long error text is cut short with "…"; the tooltip holds it
// whole.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSize() const;

    BridgeStatus status_;
};

}  // namespace orvanta::ui
