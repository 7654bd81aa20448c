#pragma once

#include "app/BridgeStatus.h"
#include "ui/design/StatusLook.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace orvanta::ui {

// The one mapping from a bridge status to what the user sees: off is "Off" in the secondary
// colour, pairing "Pairing…" in orange, on "Bridge active" in green, both with the antenna,
// and an error "Error: " and its message in red with the warning triangle. Only an off
// status's dot has no glow.
struct StatusPresentation {
    static StatusLook of(const BridgeStatus& status);
};

// The symbol and the resolved colour of a status, e.g. for a tray icon.
QString statusSymbolName(const BridgeStatus& status);
QColor statusColor(const BridgeStatus& status, const QPalette& palette);
QColor statusColor(const BridgeStatus& status);
// The vivid form of the status colour, for the capsule, circle and dot behind or beside it.
QColor statusFill(const BridgeStatus& status, const QPalette& palette);

}  // namespace orvanta::ui
