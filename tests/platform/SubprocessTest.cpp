#include "platform/Subprocess.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <string>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<Subprocess> shell(const std::string& script, Subprocess::Options options = {}) {
    return Subprocess::launch("/bin/sh", {"-c", script}, std::move(options));
}

}  // namespace

TEST(SubprocessTest, CollectsOutputLargerThanAPipeWhileTheChildRuns) {
    // 4 MiB on stdout and 1 MiB on stderr: a child that is not read while it runs blocks forever.
    auto child = shell("head -c 4194304 /dev/zero | tr '\\0' a; head -c 1048576 /dev/zero | tr '\\0' b >&2; exit 3",
                       {.standardOutput = Subprocess::Output::collect, .standardError = Subprocess::Output::collect});
    EXPECT_EQ(child->waitUntilExit(), 3);
    EXPECT_FALSE(child->terminatedBySignal());
    EXPECT_EQ(child->standardOutput(), std::string(4194304, 'a'));
    EXPECT_EQ(child->standardError(), std::string(1048576, 'b'));
    EXPECT_FALSE(child->isRunning());
}

TEST(SubprocessTest, DiscardedOutputGoesNowhereAndArgumentsArriveUnchanged) {
    // No shell between us and the tool: quotes, spaces and $ reach it verbatim.
    auto child = Subprocess::launch("/usr/bin/printf", {"%s|", "a b", "$HOME", "\"q\""},
                                    {.standardOutput = Subprocess::Output::collect});
    child->waitUntilExit();
    EXPECT_EQ(child->standardOutput(), "a b|$HOME|\"q\"|");

    auto quiet = shell("echo out; echo err >&2");
    EXPECT_EQ(quiet->waitUntilExit(), 0);
    EXPECT_EQ(quiet->standardOutput(), "");
    EXPECT_EQ(quiet->standardError(), "");
}

TEST(SubprocessTest, LaunchFailuresThrow) {
    try {
        Subprocess::launch("/nonexistent/tool", {});
        FAIL() << "expected a launch error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_THROW(Subprocess::launch("sh", {"-c", "true"}), std::invalid_argument);  // no PATH search
    EXPECT_THROW(Subprocess::launch("/tmp", {}), std::system_error);                // a folder
}

TEST(SubprocessTest, TerminateEndsAndReapsTheChild) {
    auto child = Subprocess::launch("/bin/sleep", {"1000"});
    EXPECT_TRUE(child->isRunning());
    const pid_t pid = child->pid();
    child->terminate();
    EXPECT_EQ(child->waitUntilExit(), SIGTERM);
    EXPECT_TRUE(child->terminatedBySignal());
    EXPECT_TRUE(test::processGone(pid));  // reaped: no zombie left
    child->terminate();                   // after exit: nothing to signal
}

// With SIGCHLD ignored the kernel reaps children itself and waitpid has no status to give:
// a failing child must not read as a success.
TEST(SubprocessTest, AStatusTakenBeforeUsIsUnknownAndNoSuccess) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &saved);
    auto child = shell("exit 3");
    const int status = child->waitUntilExit();
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_NE(status, 0);
    EXPECT_EQ(status, Subprocess::unknownStatus);
    EXPECT_FALSE(child->exitStatusKnown());
    EXPECT_FALSE(child->terminatedBySignal());
    EXPECT_FALSE(child->isRunning());

    auto known = shell("exit 3");
    EXPECT_EQ(known->waitUntilExit(), 3);
    EXPECT_TRUE(known->exitStatusKnown());
}

TEST(SubprocessTest, DroppedHandleStillReapsAndLeavesTheChildRunning) {
    // The child waits until we let it go, however long the drop takes on a loaded machine.
    test::TemporaryDirectory folder;
    const auto gate = folder / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    pid_t pid;
    {
        auto child = Subprocess::launch("/bin/cat", {gate.string()});
        pid = child->pid();
    }
    EXPECT_EQ(::kill(pid, 0), 0);                       // not killed by the drop
    const int writer = ::open(gate.c_str(), O_WRONLY);  // lets cat open it, read end of file and exit
    ASSERT_GE(writer, 0);
    ::close(writer);
    EXPECT_TRUE(test::eventually([&] { return test::processGone(pid); }, 10s));  // exited and reaped by the monitor
}

TEST(SubprocessTest, ChildInheritsOnlyTheStandardDescriptors) {
    // A socket without close-on-exec, like one of asio's, at a descriptor number ls won't use.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    const int high = ::fcntl(socket, F_DUPFD, 100);
    ::close(socket);
    ASSERT_GE(high, 100);
    auto child = Subprocess::launch("/bin/ls", {"/proc/self/fd"}, {.standardOutput = Subprocess::Output::collect});
    child->waitUntilExit();
    ::close(high);
    // 0-2, plus the one ls opens to read the folder.
    EXPECT_EQ(child->standardOutput(), "0\n1\n2\n3\n");
}

TEST(SubprocessTest, StreamsChunksThenAnEmptyEndChunk) {
    std::mutex mutex;
    std::string received;
    std::atomic<bool> ended{false};
    auto child = shell("echo one; sleep 0.1; echo two",
                       {.standardOutput = Subprocess::Output::stream, .onOutput = [&](std::string chunk) {
                            std::lock_guard lock(mutex);
                            if (chunk.empty()) ended = true;
                            received += chunk;
                        }});
    child->waitUntilExit();
    EXPECT_TRUE(ended);
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, "one\ntwo\n");
}

TEST(SubprocessTest, DetachedHandlerReceivesNothingMore) {
    // The child prints only what we write into its gate, after the handler is detached.
    test::TemporaryDirectory folder;
    const auto gate = folder / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    std::atomic<int> calls{0};
    auto child =
        Subprocess::launch("/bin/cat", {gate.string()},
                           {.standardOutput = Subprocess::Output::stream, .onOutput = [&](std::string) { ++calls; }});
    child->detachOutputHandler();
    const int writer = ::open(gate.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "late\n", 5), 5);
    ::close(writer);
    child->waitUntilExit();
    EXPECT_EQ(calls, 0);
}

TEST(SubprocessTest, AGrandchildHoldingThePipeDoesNotDelayTheExit) {
    auto child = shell("sleep 30 & echo started", {.standardOutput = Subprocess::Output::collect});
    EXPECT_TRUE(child->waitUntilExit(5s));
    EXPECT_EQ(child->standardOutput(), "started\n");
}

TEST(SubprocessTest, AChildPastItsOutputOrTimeBoundIsKilled) {
    struct Case {
        const char* name;
        const char* script;
        Subprocess::Options options;
        bool overOutput;
        bool overTime;
    };
    const Subprocess::Output collect = Subprocess::Output::collect;
    const Case cases[] = {
        {"prints without end", "exec yes", {.standardOutput = collect, .outputLimit = 1 << 20}, true, false},
        {"floods standard error",
         "exec yes >&2",
         {.standardOutput = collect, .standardError = collect, .outputLimit = 1 << 20},
         true,
         false},
        {"never exits", "exec sleep 1000", {.standardOutput = collect, .timeLimit = 100ms}, false, true},
        {"ignores SIGTERM past its time", "trap '' TERM; exec sleep 1000", {.timeLimit = 100ms}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto child = shell(c.script, c.options);
        ASSERT_TRUE(child->waitUntilExit(10s));
        EXPECT_TRUE(child->terminatedBySignal());
        EXPECT_EQ(child->terminationStatus(), SIGKILL);
        EXPECT_EQ(child->outputLimitExceeded(), c.overOutput);
        EXPECT_EQ(child->timedOut(), c.overTime);
        // What was kept stops exactly at the bound.
        if (c.overOutput) {
            EXPECT_EQ(child->standardOutput().size() + child->standardError().size(), 1u << 20);
        }
    }

    // Within both bounds nothing happens to it.
    auto calm = shell("echo ok", {.standardOutput = collect, .outputLimit = 3, .timeLimit = 10s});
    EXPECT_EQ(calm->waitUntilExit(), 0);
    EXPECT_EQ(calm->standardOutput(), "ok\n");
    EXPECT_FALSE(calm->outputLimitExceeded());
    EXPECT_FALSE(calm->timedOut());
}

TEST(SubprocessTest, KillEndsAChildThatIgnoresSIGTERM) {
    auto child = shell("trap '' TERM; echo ready; exec sleep 1000", {.standardOutput = Subprocess::Output::collect});
    ASSERT_TRUE(test::eventually([&] { return child->standardOutput() == "ready\n"; }));
    child->terminate();
    EXPECT_FALSE(child->waitUntilExit(200ms));
    child->kill();
    ASSERT_TRUE(child->waitUntilExit(10s));
    EXPECT_EQ(child->terminationStatus(), SIGKILL);
    EXPECT_FALSE(child->timedOut());
    child->kill();  // after exit: nothing to signal
}
