#include "platform/RunLoop.h"

namespace orvanta {

RunLoop::RunLoop() : owner_(std::this_thread::get_id()) {}

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void RunLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        delayed_.emplace(std::make_pair(Clock::now() + delay, sequence_++), std::move(task));
    }
    wake_.notify_all();
}

bool RunLoop::isCurrent() const { return std::this_thread::get_id() == owner_; }

// Moves due delayed tasks to the ready queue, then runs the first ready task with the
// lock released. Returns false when nothing was ready.
bool RunLoop::runOne(std::unique_lock<std::mutex>& lock) {
    const auto now = Clock::now();
    while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
        ready_.push_back(std::move(delayed_.begin()->second));
        delayed_.erase(delayed_.begin());
    }
    if (ready_.empty()) return false;
    auto task = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    return true;
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        const bool done = predicate();
        lock.lock();
        if (done) return true;
        if (runOne(lock)) continue;
        const auto now = Clock::now();
        if (now >= deadline) {
            lock.unlock();
            return predicate();
        }
        auto wakeAt = deadline;
        if (!delayed_.empty() && delayed_.begin()->first.first < wakeAt) wakeAt = delayed_.begin()->first.first;
        // Predicates often read state other threads change without posting: look again soon.
        const auto poll = now + std::chrono::milliseconds(5);
        if (poll < wakeAt) wakeAt = poll;
        wake_.wait_until(lock, wakeAt, [&] { return !ready_.empty(); });
    }
}

void RunLoop::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

void RunLoop::drain() {
    std::unique_lock lock(mutex_);
    while (runOne(lock)) {}
}

}  // namespace orvanta
