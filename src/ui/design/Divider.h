#pragma once

#include <QWidget>

namespace orvanta::ui {

// A hairline between rows or panes in the separator colour (the foreground, faint).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

}  // namespace orvanta::ui
