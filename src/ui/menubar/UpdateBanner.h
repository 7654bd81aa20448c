#pragma once

#include "app/UpdateChecker.h"
#include "ui/design/BannerButton.h"

namespace orvanta::ui {

// The menu-bar popup's notice of a newer version, one full-width button: the download
// symbol in the accent colour, "Version … is available" over "Click to download". Pressing it
// is the owner's business (the open-download action).
class UpdateBanner : public BannerButton {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);

    void setUpdate(const UpdateChecker::Update& update);
};

}  // namespace orvanta::ui
