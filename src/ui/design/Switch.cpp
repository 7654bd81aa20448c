#include "ui/design/Switch.h"

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"

#include <QPainter>

namespace orvanta::ui {

namespace {
constexpr int focusMargin = 3;
}  // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::setSmall(bool small) {
    small_ = small;
    updateGeometry();
    update();
}

QSize Switch::sizeHint() const { return {trackWidth() + 2 * focusMargin, trackHeight() + 2 * focusMargin}; }

bool Switch::hitButton(const QPoint& position) const { return rect().contains(position); }

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int trackWidth = this->trackWidth();
    const int trackHeight = this->trackHeight();
    const QRectF track(QRectF(rect()).center().x() - trackWidth / 2.0, QRectF(rect()).center().y() - trackHeight / 2.0,
                       trackWidth, trackHeight);
    const bool dark = isDarkPalette(palette());
    const qreal radius = trackHeight / 2.0;

    if (ButtonChrome::showsFocus(*this)) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, palette()), 0.5), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }

    QColor fill = isChecked() ? designColor(ColorName::accent, palette())
                              : (dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
    if (!isEnabled()) fill = withOpacity(fill, 0.5);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(dark ? QColor(255, 255, 255, 25) : QColor(0, 0, 0, 25), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = trackHeight - 4;
    const QRectF knobRect(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.8));
    painter.setBrush(isDown() ? QColor(235, 235, 235) : QColor(255, 255, 255));
    painter.drawEllipse(knobRect);
}

}  // namespace orvanta::ui
