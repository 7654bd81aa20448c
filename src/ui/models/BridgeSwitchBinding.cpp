#include "ui/models/BridgeSwitchBinding.h"

#include "ui/design/Switch.h"
#include "ui/models/CoordinatorModel.h"

#include <QSignalBlocker>

namespace orvanta::ui {

BridgeSwitchBinding::BridgeSwitchBinding(Switch& control, CoordinatorModel& model, std::string profileID)
    : QObject(&control), control_(control), model_(model), profileID_(std::move(profileID)) {
    // clicked() comes from the user alone; a setChecked() never sends it.
    connect(&control_, &Switch::clicked, this, [this](bool on) {
        model_.setBridgeRunning(profileID_, on);
        // Back to what the status says until the coordinator reports.
        show();
    });
    connect(&model_, &CoordinatorModel::changed, this, &BridgeSwitchBinding::show);
    show();
}

bool BridgeSwitchBinding::reads(const CoordinatorModel& model, const std::string& profileID) {
    return model.status(profileID).isRunning();
}

void BridgeSwitchBinding::show() {
    const QSignalBlocker blocker(control_);
    control_.setChecked(reads(model_, profileID_));
}

}  // namespace orvanta::ui
