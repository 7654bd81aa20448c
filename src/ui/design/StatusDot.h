#pragma once

#include "app/BridgeStatus.h"

#include <QWidget>

namespace orvanta::ui {

// A dot in the status colour that glows in the same colour (50 %, radius 3); an off dot has
// no glow. The widget leaves room around the dot for the glow.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(const BridgeStatus& status = BridgeStatus::off(), qreal diameter = 8, QWidget* parent = nullptr);

    void setStatus(const BridgeStatus& status);
    const BridgeStatus& status() const { return status_; }
    qreal diameter() const { return diameter_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BridgeStatus status_;
    qreal diameter_;
};

}  // namespace orvanta::ui
