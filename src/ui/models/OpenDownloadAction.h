#pragma once

#include "app/UpdateChecker.h"
#include "platform/DesktopServices.h"

namespace orvanta::ui {

// Opens an offered update's download page with the desktop's default handler; whether
// anything took it is not examined. The update banners and the settings window's button
// all run this.
void openDownload(DesktopServices& desktop, const UpdateChecker::Update& update);

}  // namespace orvanta::ui
