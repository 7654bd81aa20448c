#include "ui/settings/LoginItemControl.h"

#include "app/LaunchAtLogin.h"

namespace orvanta::ui {

LoginItemControl LoginItemControl::system() {
    return {[] { LaunchAtLogin::enable(); }, [] { LaunchAtLogin::disable(); },
            [] { return LaunchAtLogin::isEnabled(); }};
}

}  // namespace orvanta::ui
