#include "platform/ProcessStartup.h"

#include "platform/ProcessExit.h"
#include "platform/TerminationSignals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvanta {
namespace {

TEST(ProcessStartupTest, OpenFilesRuleRaisesTheSoftLimitAndNeverLowersIt) {
    struct Case {
        rlim_t soft, hard;
        std::optional<rlim_t> raised;
    };
    const Case cases[] = {
        {1024, 524288, 65536},                 // Debian's usual limits
        {1024, RLIM_INFINITY, 65536},          // an unlimited hard limit
        {256, 20000, 20000},                   // a hard limit below what we want
        {8192, 8192, std::nullopt},            // already at the hard limit
        {65536, RLIM_INFINITY, std::nullopt},  // already enough
        {100000, 200000, std::nullopt},        // more than we want: left alone
        {RLIM_INFINITY, RLIM_INFINITY, std::nullopt},
        {0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessStartup::raisedOpenFilesLimit(c.soft, c.hard), c.raised)
            << "soft " << c.soft << ", hard " << c.hard;
    }
}

TEST(ProcessStartupTest, PrepareIgnoresSigpipeRestoresSigchldAndRaisesTheLimit) {
    std::signal(SIGCHLD, SIG_IGN);  // as a careless parent may have left it
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    ProcessStartup::prepare();

    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    ::sigaction(SIGCHLD, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, std::min(ProcessStartup::wantedOpenFiles, limit.rlim_max));
}

TEST(ProcessStartupTest, TerminationSignalsBecomeReadableInOrder) {
    const int fd = TerminationSignals::install();
    EXPECT_EQ(TerminationSignals::install(), fd);
    EXPECT_TRUE(TerminationSignals::drain().empty());

    std::raise(SIGTERM);
    std::raise(SIGINT);
    pollfd watched{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 5000), 1);
    EXPECT_EQ(TerminationSignals::drain(), (std::vector<int>{SIGTERM, SIGINT}));
    EXPECT_TRUE(TerminationSignals::drain().empty());
}

// The quit path's promise: buffered output reaches its file, while no atexit handler (and so
// no static destructor) runs.
TEST(ProcessStartupTest, ProcessExitFlushesOutputAndRunsNoExitHandlers) {
    test::TemporaryDirectory folder;
    static std::string marker;
    marker = (folder / "atexit-ran").string();
    const auto output = folder / "output";
    EXPECT_EXIT(
        {
            std::atexit([] { std::fclose(std::fopen(marker.c_str(), "w")); });
            FILE* file = std::fopen(output.c_str(), "w");
            std::fputs("last words", file);  // buffered, never flushed by us
            ProcessExit::now(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(test::readFile(output), "last words");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace orvanta
