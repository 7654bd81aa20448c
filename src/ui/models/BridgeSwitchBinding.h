#pragma once

#include <QObject>

#include <string>

namespace orvanta::ui {

class CoordinatorModel;
class Switch;

// The one rule of every bridge switch (the detail pane's header, each device row of the
// menu-bar popup), bound to one profile id. The switch reads on while the profile's status
// is pairing or on. The user turning it on starts the bridge with a port scan if the stored
// port went stale; turning it off stops it. The switch stores nothing of its own: after
// either call, and after every change the model reports, it shows what the status says,
// moved without sending the user's signal.
//
// Owned by the switch; the model must outlive it.
class BridgeSwitchBinding : public QObject {
    Q_OBJECT
public:
    BridgeSwitchBinding(Switch& control, CoordinatorModel& model, std::string profileID);

    // Whether a switch for this profile reads on.
    static bool reads(const CoordinatorModel& model, const std::string& profileID);
    // Moves the switch to what the status says now.
    void show();

private:
    Switch& control_;
    CoordinatorModel& model_;
    std::string profileID_;
};

}  // namespace orvanta::ui
