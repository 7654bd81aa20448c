#include "ui/menubar/ProfileRow.h"

#include "ui/design/Label.h"
#include "ui/design/PlainText.h"
#include "ui/design/StatusIcon.h"
#include "ui/design/Switch.h"
#include "ui/models/BridgeSwitchBinding.h"
#include "ui/models/CoordinatorModel.h"

#include <QBoxLayout>

namespace orvanta::ui {

ProfileRow::ProfileRow(CoordinatorModel& model, const DeviceProfile& profile, QWidget* parent)
    : QWidget(parent),
      model_(model),
      profileID_(profile.id()),
      icon_(new StatusIcon(SurfaceShape::circle(), 26, QStringLiteral("iphone"), 11)),
      name_(new Label({}, TextStyle::body)),
      status_(new Label({}, TextStyle::caption, ColorName::secondary)),
      switch_(new Switch) {
    setObjectName(QStringLiteral("profileRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    name_->setElided(true);
    status_->setElided(true);
    texts->addWidget(name_);
    texts->addWidget(status_);
    row->addLayout(texts, 1);

    switch_->setSmall(true);
    switch_->setAccessibleName(QStringLiteral("Bridge"));
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    new BridgeSwitchBinding(*switch_, model_, profileID_);
    update(profile);
}

void ProfileRow::update(const DeviceProfile& profile) {
    const StatusLook look = model_.statusLook(profileID_);
    icon_->setLook(look);
    name_->setText(QString::fromStdString(profile.displayName));
    name_->setToolTip(plainTextToolTip(name_->text()));
    status_->setText(look.text);
    status_->setToolTip(plainTextToolTip(look.text));
}

}  // namespace orvanta::ui
