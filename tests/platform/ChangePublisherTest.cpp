#include "platform/ChangePublisher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvanta;

TEST(ChangePublisherTest, TellsLiveSubscribersEvenWhenOneDropsAnotherMeanwhile) {
    ChangePublisher publisher;
    std::vector<int> told;
    Subscription second;
    auto first = publisher.subscribe([&] {
        told.push_back(1);
        second.reset();  // the second is not told once it is gone
    });
    second = publisher.subscribe([&] { told.push_back(2); });
    auto third = publisher.subscribe([&] { told.push_back(3); });
    publisher.notify();
    EXPECT_EQ(told, (std::vector<int>{1, 3}));

    told.clear();
    first = Subscription();  // moving an empty one in drops the old
    publisher.notify();
    EXPECT_EQ(told, (std::vector<int>{3}));
}

TEST(ChangePublisherTest, ASubscriptionMayOutliveItsPublisher) {
    auto publisher = std::make_unique<ChangePublisher>();
    int told = 0;
    auto subscription = publisher->subscribe([&] { ++told; });
    publisher->notify();
    publisher.reset();
    subscription.reset();  // nothing left to unsubscribe from
    EXPECT_EQ(told, 1);

    // A subscriber that drops the publisher while it is being told.
    publisher = std::make_unique<ChangePublisher>();
    auto dropping = publisher->subscribe([&] { publisher.reset(); });
    auto later = publisher->subscribe([&] { ++told; });
    publisher->notify();
    EXPECT_FALSE(publisher);
}
