#pragma once

#include "platform/MainQueue.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace orvanta {

// A main queue served by whichever thread calls runUntil/runFor: the thread that
// created it counts as the main thread. Tests install one; so could a headless tool.
class RunLoop final : public MainQueueExecutor {
public:
    RunLoop();

    void post(std::function<void()> task) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
    bool isCurrent() const override;

    // Runs tasks (posted and due delayed ones) until predicate() is true or the time-out
    // passes; returns the predicate's last value. Must be called on the loop's thread.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
    // Runs tasks for the given time.
    void runFor(std::chrono::milliseconds duration);
    // Runs ready tasks, including those they post, until none is ready.
    void drain();

private:
    using Clock = std::chrono::steady_clock;
    bool runOne(std::unique_lock<std::mutex>& lock);

    const std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> ready_;
    // Delayed tasks by due time, then by posting order.
    std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> delayed_;
    std::uint64_t sequence_ = 0;
};

}  // namespace orvanta
