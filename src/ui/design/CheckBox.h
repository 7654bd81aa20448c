#pragma once

#include <QCheckBox>

namespace orvanta::ui {

// The platform's default check box drawn by the design, so it reads in both modes: a 14-point
// rounded square with a visible edge while unticked (the desktop's dark palettes often give
// none), filled with the accent and ticked in white while ticked, greyed while disabled. Its
// text, when it has one, follows at the body size.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

}  // namespace orvanta::ui
