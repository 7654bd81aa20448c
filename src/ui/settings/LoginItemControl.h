#pragma once

#include <functional>

namespace orvanta::ui {

// Launch at login as the settings window uses it: switch the login item on or off (each
// throws the system's refusal) and read whether it is on. system() is the real login item
// (LaunchAtLogin); tests hand in their own.
struct LoginItemControl {
    std::function<void()> enable;
    std::function<void()> disable;
    std::function<bool()> isEnabled;

    static LoginItemControl system();
};

}  // namespace orvanta::ui
