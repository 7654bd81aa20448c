#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvanta {

// What the main queue runs on: the Qt event loop in the app, a RunLoop in tests.
class MainQueueExecutor {
public:
    virtual ~MainQueueExecutor() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual bool isCurrent() const = 0;
};

// The process's main queue: every coordinator, bridge and view state change runs here.
// Tasks posted from one thread run in the order they were posted. Posting while no
// executor is installed drops the task (a worker finishing after shutdown).
class MainQueue {
public:
    static void install(std::shared_ptr<MainQueueExecutor> executor);
    static void uninstall();

    static void post(std::function<void()> task);
    static void postAfter(std::chrono::milliseconds delay, std::function<void()> task);
    // True on the thread the installed executor runs its tasks on.
    static bool isCurrent();
};

}  // namespace orvanta
