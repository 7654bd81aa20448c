#include "ui/models/OpenDownloadAction.h"

namespace orvanta::ui {

void openDownload(DesktopServices& desktop, const UpdateChecker::Update& update) {
    // The checker only offers absolute https links; the handler is the user's browser.
    static_cast<void>(desktop.openLink(update.downloadURL));
}

}  // namespace orvanta::ui
