#include "proxy/ListenerStartWait.h"

#include <chrono>

namespace orvanta {

void ListenerStartWait::run(const std::function<std::error_code()>& open) {
    {
        // Held while opening, so that the waiter either sees the outcome or stops it from happening.
        std::lock_guard guard(mutex_);
        if (abandoned_) return;
        outcome_ = open();
    }
    done_.notify_all();
}

std::optional<std::error_code> ListenerStartWait::wait(double timeoutSeconds) {
    // Clamped so that the deadline cannot overflow; a day is as good as forever here.
    const double seconds = timeoutSeconds > 0 ? (timeoutSeconds < 86400 ? timeoutSeconds : 86400) : 0;
    const auto timeout = std::chrono::duration<double>(seconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    std::unique_lock lock(mutex_);
    done_.wait_until(lock, deadline, [&] { return outcome_.has_value(); });
    if (!outcome_) abandoned_ = true;
    return outcome_;
}

}  // namespace orvanta
