#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace orvanta::test {

// What both relays must do on a port something else holds: startBlocking throws "Address
// already in use" at once, and start() returns and reports the same failure on the relay's
// queue. makeRelay gives a fresh relay on the busy port each time it is called.
template <class Relay, class MakeRelay>
void expectBusyPortFails(MakeRelay makeRelay) {
    using namespace std::chrono_literals;

    const std::shared_ptr<Relay> relay = makeRelay();
    const auto before = std::chrono::steady_clock::now();
    try {
        relay->startBlocking(2.0);
        ADD_FAILURE() << "bound a busy port";
    } catch (const std::system_error& error) {
        EXPECT_STREQ(error.what(), "Address already in use");
        EXPECT_EQ(error.code(), std::errc::address_in_use);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
    EXPECT_FALSE(relay->isListening());

    const std::shared_ptr<Relay> other = makeRelay();
    std::promise<std::pair<std::error_code, bool>> reported;
    other->onError = [&, weak = std::weak_ptr<Relay>(other)](const std::error_code& error) {
        reported.set_value({error, weak.lock()->queue().isCurrent()});
    };
    EXPECT_NO_THROW(other->start());
    auto outcome = reported.get_future();
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    const auto [error, onQueue] = outcome.get();
    EXPECT_EQ(error, std::errc::address_in_use);
    EXPECT_TRUE(onQueue);
    other->stop();
}

}  // namespace orvanta::test
