#include "ui/entry/MenuBarExtra.h"

#include "ui/models/CoordinatorModel.h"
#include "ui/models/UpdateModel.h"

namespace orvanta::ui {

MenuBarExtra::MenuBarExtra(CoordinatorModel& coordinator, UpdateModel& updates, QObject* parent)
    : QObject(parent), coordinator_(coordinator), updates_(updates) {
    label_ = MenuBarLabel(coordinator_.overallStatus(), updates_.available().has_value());
    tray_.setIcon(label_.icon());
    tray_.setToolTip(label_.toolTip());
    connect(&coordinator_, &CoordinatorModel::changed, this, &MenuBarExtra::update);
    connect(&updates_, &UpdateModel::changed, this, &MenuBarExtra::update);
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) emit clicked(tray_.geometry());
    });
    // A no-op where the desktop has no tray.
    tray_.show();
}

void MenuBarExtra::update() {
    MenuBarLabel next(coordinator_.overallStatus(), updates_.available().has_value());
    if (next == label_) return;
    label_ = std::move(next);
    tray_.setIcon(label_.icon());
    tray_.setToolTip(label_.toolTip());
    emit labelChanged();
}

}  // namespace orvanta::ui
