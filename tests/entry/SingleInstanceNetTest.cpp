// The real binary, twice: the second start hands over to the first and ends; a socket left
// by a crashed run does not block a start; SIGTERM ends the app as quitting does.
#include "entry/support/RealApp.h"

#include "netsupport/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace orvanta::test {
namespace {

class SingleInstanceNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isolated()) GTEST_SKIP() << isolationError();
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        home.apply(display);
    }

    // Ends the app with SIGTERM and expects the ordinary quit, status 0.
    void expectQuitsOnSigterm(Subprocess& app) {
        app.terminate();
        ASSERT_TRUE(app.waitUntilExit(std::chrono::seconds(20)));
        EXPECT_FALSE(app.terminatedBySignal()) << app.standardError();
        EXPECT_EQ(app.terminationStatus(), 0) << app.standardError();
    }

    VirtualDisplay display;
    RealAppHome home;
};

TEST_F(SingleInstanceNetTest, ASecondStartHandsOverToTheRunningAppAndEnds) {
    auto first = home.start();
    ASSERT_TRUE(eventually([&] { return acceptsConnections(home.socketPath()) || !first->isRunning(); }));
    ASSERT_TRUE(first->isRunning()) << first->standardError();

    // A second start ends with 0 only once the first has a main window on screen.
    for (int start = 0; start < 2; ++start) {
        auto second = home.start();
        ASSERT_TRUE(second->waitUntilExit(std::chrono::seconds(30)));
        EXPECT_EQ(second->terminationStatus(), 0) << second->standardError();
    }
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(acceptsConnections(home.socketPath()));
    expectQuitsOnSigterm(*first);
}

TEST_F(SingleInstanceNetTest, ASocketLeftByACrashedRunDoesNotBlockTheNextStart) {
    // What a killed run leaves: a socket file nobody listens on.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, home.socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(std::filesystem::exists(home.socketPath()));
    ASSERT_FALSE(acceptsConnections(home.socketPath()));

    auto app = home.start();
    ASSERT_TRUE(eventually([&] { return acceptsConnections(home.socketPath()) || !app->isRunning(); }));
    ASSERT_TRUE(app->isRunning()) << app->standardError();

    auto second = home.start();
    ASSERT_TRUE(second->waitUntilExit(std::chrono::seconds(30)));
    EXPECT_EQ(second->terminationStatus(), 0) << second->standardError();
    expectQuitsOnSigterm(*app);
}

}  // namespace
}  // namespace orvanta::test
