#pragma once

#include <QString>

#include <string_view>

namespace orvanta::ui {

// A tooltip that shows outside text (a device's name, an error) as it is. Qt reads a tooltip
// that looks like markup as rich text, so a name such as "<img src=…>" would become markup;
// this escapes it and marks the whole as rich text, so it reads back literally.
QString plainTextToolTip(const QString& text);

// Text from the core (UTF-8) as a QString.
QString qs(std::string_view text);

}  // namespace orvanta::ui
