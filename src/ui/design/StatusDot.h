#pragma once

#include "ui/design/StatusLook.h"

#include <QWidget>

namespace orvanta::ui {

// A dot in a status's fill colour that glows in the same colour (50 %, radius 3) when the
// look says so. The widget leaves room around the dot for the glow.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(StatusLook look = {}, qreal diameter = 8, QWidget* parent = nullptr);

    void setLook(const StatusLook& look);
    const StatusLook& look() const { return look_; }
    qreal diameter() const { return diameter_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusLook look_;
    qreal diameter_;
};

}  // namespace orvanta::ui
