#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace orvanta {

// An elastic pool for blocking work (probes, presence checks, scans, tool runs): a task
// never waits for a busy thread, a new one is started instead, and threads that stay idle
// retire. A fixed pool would silently cap a scan's 96 concurrent probes.
class GlobalQueue {
public:
    static GlobalQueue& userInitiated();

    explicit GlobalQueue(std::chrono::milliseconds idleRetirement);
    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;
    ~GlobalQueue();

    void async(std::function<void()> task);

    std::size_t threadCount() const;

private:
    void work();

    const std::chrono::milliseconds idleRetirement_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable retired_;
    std::deque<std::function<void()>> tasks_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace orvanta
