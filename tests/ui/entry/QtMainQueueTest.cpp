#include "ui/entry/QtMainQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// Runs Qt's event loop on the test thread until the predicate holds or 5 s pass.
bool processEventsUntil(const std::function<bool()>& predicate) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return predicate();
}

}  // namespace

TEST(QtMainQueueTest, RunsTasksOnTheGuiThreadInOrderAndDelayedOnesLater) {
    int argc = 1;
    char name[] = "ui_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MainQueue::install(std::make_shared<ui::QtMainQueue>(&app));

    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int value) {
        EXPECT_TRUE(MainQueue::isCurrent());
        std::lock_guard lock(mutex);
        order.push_back(value);
    };
    MainQueue::postAfter(50ms, [&] { record(4); });
    MainQueue::post([&] { record(1); });
    std::thread([&] {
        EXPECT_FALSE(MainQueue::isCurrent());
        MainQueue::post([&] { record(2); });
        MainQueue::postAfter(10ms, [&] { record(3); });
    }).join();

    EXPECT_TRUE(processEventsUntil([&] {
        std::lock_guard lock(mutex);
        return order.size() == 4;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    MainQueue::uninstall();
}

// What a worker wrote before posting is there for the task, with no other hand-over between the
// two threads: the worker is still running when the task reads it (the thread sanitizer checks).
TEST(QtMainQueueTest, ATaskSeesWhatItsWorkerWroteBeforePosting) {
    int argc = 1;
    char name[] = "ui_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MainQueue::install(std::make_shared<ui::QtMainQueue>(&app));

    std::string written;
    std::string seen;
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        written = "from the worker";
        MainQueue::post([&] {
            seen = written;
            ran = true;
        });
        while (!ran) std::this_thread::sleep_for(1ms);
    });
    const bool done = processEventsUntil([&] { return ran.load(); });
    ran = true;  // lets the worker end even when the task never ran
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(seen, "from the worker");
    MainQueue::uninstall();
}
