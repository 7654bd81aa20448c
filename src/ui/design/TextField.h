#pragma once

#include <QLineEdit>

namespace orvanta::ui {

// A text field with the platform's rounded border, drawn by the design so that its edge shows
// in both modes: a light fill with a grey edge in light mode, a faint fill with a lighter edge
// in dark mode, the accent edge while it has the focus. Its placeholder is in the tertiary
// colour, which reads at 4.5:1.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    bool applyingColors_ = false;
};

}  // namespace orvanta::ui
