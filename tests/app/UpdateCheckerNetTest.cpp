#include "app/UpdateChecker.h"

#include "app/support/PlainPort.h"
#include "netsupport/PrivateNetwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

class UpdateCheckerNetTest : public test::MainQueueTest {};

// In a namespace with only loopback no name server answers, so the name cannot be found;
// ".invalid" would not resolve anywhere.
TEST_F(UpdateCheckerNetTest, APrimaryHostThatCannotBeFoundLeadsToExactlyOneFallbackRequest) {
    if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    test::PlainPort fallback(test::PlainPort::Behaviour::hangUp);  // a fallback that fails
    UpdateChecker::Settings settings;
    settings.endpoint = "https://updates.orvanta-test.invalid/api/latest";
    settings.fallbackEndpoint = fallback.url();
    settings.runningVersion = "1.0.0";
    settings.interval = 1h;
    settings.timeout = 20s;
    auto checker = std::make_shared<UpdateChecker>(settings);
    checker->start();
    ASSERT_TRUE(runUntil([&] { return fallback.accepted() >= 1; }, 60s));
    runFor(500ms);
    EXPECT_EQ(fallback.accepted(), 1);
    EXPECT_FALSE(checker->hasCheckedSuccessfully());
    EXPECT_FALSE(checker->available());
}

}  // namespace
}  // namespace orvanta
