#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

namespace orvanta {

// The hand-over between a thread that waits for a relay's listener to come up and the
// relay's queue, which brings it up. Once the waiter has given up, the listener is not
// opened at all, so a late start cannot leave a listener behind that nobody holds.
class ListenerStartWait {
public:
    // On the relay's queue: runs `open` unless the waiter has already given up, and hands
    // its outcome (no error: the listener is up) to the waiter.
    void run(const std::function<std::error_code()>& open);

    // On the waiting thread: the outcome, or none when `open` has not finished within the
    // time-out (and will then never run). An outcome that arrives together with the time-out
    // still counts.
    std::optional<std::error_code> wait(double timeoutSeconds);

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<std::error_code> outcome_;
    bool abandoned_ = false;
};

}  // namespace orvanta
