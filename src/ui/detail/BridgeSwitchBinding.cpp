#include "ui/detail/BridgeSwitchBinding.h"

#include "ui/design/Switch.h"

#include <QSignalBlocker>

namespace orvanta::ui {

bool BridgeSwitchBinding::reads(const AppCoordinatorInterface& coordinator, const std::string& profileID) {
    return coordinator.status(profileID).isRunning();
}

void BridgeSwitchBinding::show(Switch& control, const AppCoordinatorInterface& coordinator,
                               const std::string& profileID) {
    const QSignalBlocker blocker(control);
    control.setChecked(reads(coordinator, profileID));
}

void BridgeSwitchBinding::turn(AppCoordinatorInterface& coordinator, const std::string& profileID, bool on) {
    for (const auto& profile : coordinator.profiles()) {
        if (profile.id() != profileID) continue;
        // Copied: the call may change the list it came from.
        const DeviceProfile current = profile;
        if (on)
            coordinator.startBridge(current, true);
        else
            coordinator.stopBridge(current);
        return;
    }
}

}  // namespace orvanta::ui
