#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/SerialQueue.h"

#include "support/TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace orvanta;
using namespace std::chrono_literals;

class MainQueueOrderTest : public test::MainQueueTest {};

TEST_F(MainQueueOrderTest, RunsPostedTasksInOrderAndDelayedOnesWhenDue) {
    std::vector<int> order;
    MainQueue::postAfter(60ms, [&] { order.push_back(4); });
    MainQueue::postAfter(20ms, [&] { order.push_back(3); });
    MainQueue::post([&] { order.push_back(1); });
    std::thread([] { MainQueue::post([] {}); }).join();
    MainQueue::post([&] {
        order.push_back(2);
        EXPECT_TRUE(MainQueue::isCurrent());
    });
    EXPECT_TRUE(MainQueue::isCurrent());
    bool offMain = true;
    std::thread([&] { offMain = !MainQueue::isCurrent(); }).join();
    EXPECT_TRUE(offMain);

    ASSERT_TRUE(runUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainQueueTest, PostingWithNothingInstalledDropsTheTask) {
    MainQueue::uninstall();
    bool ran = false;
    MainQueue::post([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(MainQueue::isCurrent());
}

TEST(SerialQueueTest, RunsOneTaskAtATimeInOrder) {
    SerialQueue queue("com.local.rilo.Orvanta.test");
    EXPECT_EQ(queue.label(), "com.local.rilo.Orvanta.test");
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<int> order;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            if (++running > 1) overlapped = true;
            order.push_back(i);
            --running;
        });
    }
    bool onQueue = false;
    queue.sync([&] { onQueue = queue.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    queue.sync([] {});  // a task that threw does not break the queue
}

TEST(GlobalQueueTest, RunsEveryBlockingTaskAtOnceThenRetiresIdleThreads) {
    GlobalQueue pool(100ms);
    constexpr int tasks = 96;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool release = false;
    for (int i = 0; i < tasks; ++i) {
        pool.async([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // Blocks until all 96 are in: a pool that queued any behind the others never gets here.
            changed.wait(lock, [&] { return release || started == tasks; });
            release = true;
            changed.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return release; }));
    }
    for (int i = 0; i < 500 && pool.threadCount() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pool.threadCount(), 0u);

    std::atomic<bool> ranAgain{false};
    pool.async([&] { ranAgain = true; });
    for (int i = 0; i < 500 && !ranAgain; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ranAgain);
}
