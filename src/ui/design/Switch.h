#pragma once

#include <QAbstractButton>

namespace orvanta::ui {

// An on/off switch at the large control size: a track in the accent colour when on, a white
// knob. It is a checkable button: react to clicked(bool), which only the user's click or key
// press sends; setChecked() from a model does not send it.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

}  // namespace orvanta::ui
