#pragma once

#include "ui/design/Colors.h"

#include <QString>

namespace orvanta::ui {

// What a status widget shows (the dot, the badge, a device's icon): a text, a colour for
// text and symbols (its vivid fill for what holds no text), a symbol name of Symbols.h, and
// whether a dot glows. The model works it out from a status; the design knows no status.
struct StatusLook {
    QString text;
    ColorName color = ColorName::secondary;
    QString symbol;
    bool glows = false;

    bool operator==(const StatusLook&) const = default;
};

}  // namespace orvanta::ui
