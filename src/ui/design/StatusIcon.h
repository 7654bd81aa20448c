#pragma once

#include "ui/design/StatusLook.h"
#include "ui/design/SurfaceShape.h"

#include <QWidget>

namespace orvanta::ui {

// A device's status at a glance: a symbol in the status look's colour centred on a shape
// filled with the colour's fill at 15 %. The sidebar's rows use a 30-point circle with "iphone" at
// 13, the menu-bar rows a 26-point one with "iphone" at 11, the detail header a 56-point
// rounded square (radius 16) with "iphone.gen3" at 24.
class StatusIcon : public QWidget {
    Q_OBJECT
public:
    StatusIcon(SurfaceShape shape, int side, const QString& symbol, int symbolSize, QWidget* parent = nullptr);

    // Only the look's colour is drawn: the icon keeps its own symbol.
    void setLook(const StatusLook& look);
    const StatusLook& look() const { return look_; }
    QString symbol() const { return symbol_; }

    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SurfaceShape shape_;
    int side_;
    QString symbol_;
    int symbolSize_;
    StatusLook look_;
};

}  // namespace orvanta::ui
