#pragma once

#include "app/AppCoordinatorInterface.h"

#include <string>

namespace orvanta::ui {

class Switch;

// The one rule of every bridge switch (the detail pane's header, each device row of the
// menu-bar popup). It reads on while the profile's status is pairing or on. Turning it on
// starts the bridge with a port scan if the stored port went stale; turning it off stops it.
// The switch stores nothing of its own: after either call it shows what the status says.
class BridgeSwitchBinding {
public:
    static bool reads(const AppCoordinatorInterface& coordinator, const std::string& profileID);
    // Moves the switch to what the status says, without sending the user's signal.
    static void show(Switch& control, const AppCoordinatorInterface& coordinator, const std::string& profileID);
    // The user turned the switch: acts on the profile as stored now (looked up by id), so a
    // port found by a scan since the view was built is the one used. Nothing when the profile
    // is gone. Connect it to the switch's clicked(bool), which a model's setChecked never sends.
    static void turn(AppCoordinatorInterface& coordinator, const std::string& profileID, bool on);
};

}  // namespace orvanta::ui
