#pragma once

#include <QWidget>

namespace orvanta::ui {

// A hairline between rows or panes in the separator colour (the foreground, faint).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // A horizontal divider that starts this far in from the leading edge (a list's row divider).
    void setLeadingIndent(int indent);
    int leadingIndent() const { return indent_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    int indent_ = 0;
};

}  // namespace orvanta::ui
