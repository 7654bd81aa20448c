#include "platform/GlobalQueue.h"

#include <cstdio>
#include <exception>
#include <thread>

namespace orvanta {

GlobalQueue& GlobalQueue::userInitiated() {
    static GlobalQueue* instance = new GlobalQueue(std::chrono::seconds(10));  // lives until exit
    return *instance;
}

GlobalQueue::GlobalQueue(std::chrono::milliseconds idleRetirement) : idleRetirement_(idleRetirement) {}

GlobalQueue::~GlobalQueue() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    retired_.wait(lock, [this] { return threads_ == 0; });
}

void GlobalQueue::async(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Every idle thread is already owed a task: start one more rather than queue behind busy ones.
    if (idle_ >= tasks_.size()) {
        wake_.notify_one();
        return;
    }
    ++threads_;
    std::thread([this] { work(); }).detach();
}

std::size_t GlobalQueue::threadCount() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void GlobalQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (tasks_.empty()) {
            ++idle_;
            const bool woken = wake_.wait_for(lock, idleRetirement_, [this] { return !tasks_.empty() || stopping_; });
            --idle_;
            if (!woken || tasks_.empty()) break;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "orvanta: uncaught error on the global queue: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "orvanta: uncaught error on the global queue\n");
        }
        task = nullptr;  // release captures before going idle
        lock.lock();
    }
    --threads_;
    retired_.notify_all();
}

}  // namespace orvanta
