#pragma once

#include "app/UpdateChecker.h"
#include "ui/design/BannerButton.h"

namespace orvanta::ui {

// The full-width notice above both panes while a newer version is on offer: the download
// symbol, "Orvanta {version} is available", "Click to download" and a chevron in one row, on
// the accent colour at 12 %. A click asks for the download (the main window opens the link).
class UpdateAvailableBanner : public BannerButton {
    Q_OBJECT
public:
    explicit UpdateAvailableBanner(QWidget* parent = nullptr);

    void setUpdate(const UpdateChecker::Update& update);
};

}  // namespace orvanta::ui
