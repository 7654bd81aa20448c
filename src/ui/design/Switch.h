#pragma once

#include <QAbstractButton>

namespace orvanta::ui {

// An on/off switch at the large control size (or the small one, as in the menu-bar popup's
// rows): a track in the accent colour when on, a white knob. It is a checkable button: react to clicked(bool), which only the user's click or key
// press sends; setChecked() from a model does not send it.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    void setSmall(bool small);
    bool isSmall() const { return small_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    int trackWidth() const { return small_ ? 32 : 40; }
    int trackHeight() const { return small_ ? 18 : 24; }

    bool small_ = false;
};

}  // namespace orvanta::ui
