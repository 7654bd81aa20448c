#include "platform/MainQueue.h"

#include <mutex>

namespace orvanta {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<MainQueueExecutor> executor;
};

Installed& installed() {
    static Installed* instance = new Installed;  // never destroyed: workers may post at exit
    return *instance;
}

std::shared_ptr<MainQueueExecutor> current() {
    auto& slot = installed();
    std::lock_guard lock(slot.mutex);
    return slot.executor;
}

}  // namespace

void MainQueue::install(std::shared_ptr<MainQueueExecutor> executor) {
    auto& slot = installed();
    std::lock_guard lock(slot.mutex);
    slot.executor = std::move(executor);
}

void MainQueue::uninstall() { install(nullptr); }

void MainQueue::post(std::function<void()> task) {
    if (auto executor = current()) executor->post(std::move(task));
}

void MainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    if (auto executor = current()) executor->postAfter(delay, std::move(task));
}

bool MainQueue::isCurrent() {
    auto executor = current();
    return executor && executor->isCurrent();
}

}  // namespace orvanta
