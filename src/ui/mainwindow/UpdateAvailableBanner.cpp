#include "ui/mainwindow/UpdateAvailableBanner.h"

namespace orvanta::ui {

UpdateAvailableBanner::UpdateAvailableBanner(QWidget* parent)
    : BannerButton(Arrangement::row, QStringLiteral("arrow.down.circle.fill"), parent) {
    setDetail(QStringLiteral("Click to download"));
    setTint(ColorName::accent);
}

void UpdateAvailableBanner::setUpdate(const UpdateChecker::Update& update) {
    setHeadline(QStringLiteral("Orvanta ") + QString::fromStdString(update.version) + QStringLiteral(" is available"));
}

}  // namespace orvanta::ui
