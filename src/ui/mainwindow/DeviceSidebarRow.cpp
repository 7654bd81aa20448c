#include "ui/mainwindow/DeviceSidebarRow.h"

#include "ui/design/Colors.h"
#include "ui/design/Label.h"
#include "ui/design/StatusIcon.h"
#include "ui/models/StatusPresentation.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orvanta::ui {

DeviceSidebarRow::DeviceSidebarRow(const DeviceProfile& profile, const BridgeStatus& status, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // 4 above and below, and room at the sides for the selection's inset.
    row->setContentsMargins(16, 4 + 4, 12, 4 + 4);
    row->setSpacing(12);
    icon_ = new StatusIcon(SurfaceShape::circle(), 30, QStringLiteral("iphone"), 13);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_ = new Label({}, TextStyle::body, ColorName::primary);
    name_->setTextStyle(TextStyle::body, QFont::Medium);
    name_->setElided(true);
    statusLabel_ = new Label({}, TextStyle::caption, ColorName::secondary);
    statusLabel_->setElided(true);
    texts->addWidget(name_);
    texts->addWidget(statusLabel_);
    row->addLayout(texts, 1);
    setProfile(profile, status);
}

void DeviceSidebarRow::setProfile(const DeviceProfile& profile, const BridgeStatus& status) {
    profile_ = profile;
    status_ = status;
    const StatusLook look = StatusPresentation::of(status);
    icon_->setLook(look);
    name_->setText(QString::fromStdString(profile.displayName));
    statusLabel_->setText(look.text);
    setAccessibleName(name_->text() + QStringLiteral(", ") + statusLabel_->text());
    setToolTip(status.isRunning() ? QStringLiteral("Stop the bridge before editing this device.") : QString());
}

void DeviceSidebarRow::setSelected(bool selected, bool focused) {
    if (selected == selected_ && focused == focused_) return;
    selected_ = selected;
    focused_ = focused;
    update();
}

QString DeviceSidebarRow::nameText() const { return name_->text(); }

QString DeviceSidebarRow::statusText() const { return statusLabel_->text(); }

void DeviceSidebarRow::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor fill = focused_ ? withOpacity(designColor(ColorName::accent, palette()), 0.28)
                                 : withOpacity(designColor(ColorName::primary, palette()), 0.10);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 7, 7);
}

void DeviceSidebarRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressed();
    QWidget::mousePressEvent(event);
}

void DeviceSidebarRow::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuRequested(event->globalPos()); }

}  // namespace orvanta::ui
