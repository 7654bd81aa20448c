#include "ui/menubar/UpdateBanner.h"

namespace orvanta::ui {

UpdateBanner::UpdateBanner(QWidget* parent)
    : BannerButton(Arrangement::stacked, QStringLiteral("arrow.down.circle.fill"), parent) {
    setObjectName(QStringLiteral("updateBanner"));
    setDetail(QStringLiteral("Click to download"));
}

void UpdateBanner::setUpdate(const UpdateChecker::Update& update) {
    setHeadline(QStringLiteral("Version ") + QString::fromStdString(update.version) + QStringLiteral(" is available"));
}

}  // namespace orvanta::ui
