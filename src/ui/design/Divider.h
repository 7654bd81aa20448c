#pragma once

#include <QWidget>

namespace orvanta::ui {

// A horizontal hairline between sections or rows, in the separator colour of light or dark,
// optionally starting some way in from the leading edge (a list's row divider).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(int leadingIndent = 0, QWidget* parent = nullptr);

    int leadingIndent() const { return indent_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int indent_;
};

}  // namespace orvanta::ui
