#pragma once

#include "persistence/DeviceProfile.h"

#include <QWidget>

namespace orvanta::ui {

class CoordinatorModel;
class Label;
class StatusIcon;
class Switch;

// One device of the menu-bar popup: its status icon, its name over its status text (both on
// one line, cut short when long), and its bridge switch. The switch follows the status and
// acts through the one bridge switch rule.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    // The model must outlive the row.
    ProfileRow(CoordinatorModel& model, const DeviceProfile& profile, QWidget* parent = nullptr);

    // Shows the profile as stored now and its current status.
    void update(const DeviceProfile& profile);
    const std::string& profileID() const { return profileID_; }

    Label* nameLabel() const { return name_; }
    Label* statusLabel() const { return status_; }
    StatusIcon* statusIcon() const { return icon_; }
    Switch* bridgeSwitch() const { return switch_; }

private:
    CoordinatorModel& model_;
    std::string profileID_;
    StatusIcon* icon_;
    Label* name_;
    Label* status_;
    Switch* switch_;
};

}  // namespace orvanta::ui
