#include "bonjour/DNSServiceProxy.h"

#include "platform/Subprocess.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

class DNSServiceProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("ORVANTA_DNSSD_PROXY_RECORD", recordPath());
        useListing("");
        tools.dnsSd = toolPath("dns-sd-proxy");
        tools.ps = toolPath("ps-listing");  // never the real list: CI runs as root
    }

    std::filesystem::path recordPath() const { return directory / "dns-sd-arguments"; }

    // The process list that the stand-in ps prints.
    void useListing(const std::string& contents) {
        const auto path = directory / "ps-listing.txt";
        std::ofstream(path, std::ios::binary) << contents;
        environment.set("ORVANTA_PS_LISTING", path);
    }

    StandInRecord waitForRegistration(pid_t notPid = 0) {
        std::optional<StandInRecord> record;
        EXPECT_TRUE(eventually([&] {
            record = StandInRecord::read(recordPath());
            return record && record->pid != notPid;
        })) << "the stand-in dns-sd never started";
        return record.value_or(StandInRecord{});
    }

    DNSServiceProxy::SignalSender recordingSender() {
        return [this](pid_t pid) { signalled.push_back(pid); };
    }

    ScopedEnvironment environment;
    TemporaryDirectory directory;
    ToolPaths tools;
    std::vector<pid_t> signalled;
};

TEST_F(DNSServiceProxyTest, RegistersWithTheExactCommandLineAndStopEndsAndReapsIt) {
    DNSServiceProxy proxy(tools, recordingSender());
    proxy.registerProxyRecord("Alice’s iPhone", "_remotepairing._tcp", "local", 55321, "Alices-iPhone.local",
                              "192.0.2.10", "en0", {{"identifier", "7F3A-9C"}, {"flags", "a=b c"}});

    const StandInRecord record = waitForRegistration();
    ASSERT_GT(record.pid, 1);
    // Two TXT entries add exactly two key=value arguments after the target address.
    const std::vector<std::string> expected{"-i",
                                            "en0",
                                            "-P",
                                            "Alice’s iPhone",
                                            "_remotepairing._tcp",
                                            "local",
                                            "55321",
                                            "Alices-iPhone.local",
                                            "192.0.2.10",
                                            "flags=a=b c",
                                            "identifier=7F3A-9C"};
    EXPECT_EQ(record.arguments, expected);
    EXPECT_TRUE(proxy.isRegistered());
    EXPECT_FALSE(processGone(record.pid)) << "the registration must keep running";

    proxy.stop();
    EXPECT_FALSE(proxy.isRegistered());
    EXPECT_TRUE(processGone(record.pid)) << "stop() returns only once dns-sd has exited and been reaped";
    proxy.stop();  // nothing left to stop
}

TEST_F(DNSServiceProxyTest, ARegistrationThatIgnoresSIGTERMIsKilledAfterTheGraceTime) {
    environment.set("ORVANTA_DNSSD_PROXY_IGNORE_TERM", "1");
    DNSServiceProxy proxy(tools, recordingSender(), {.terminationGrace = 200ms});
    proxy.registerProxyRecord("iPhone", "_remotepairing._tcp", "local", 55321, "iPhone.local", "192.0.2.10", "en0", {});
    const pid_t pid = waitForRegistration().pid;
    environment.unset("ORVANTA_DNSSD_PROXY_IGNORE_TERM");

    // Should stop() wait for good, the test ends the registration itself and fails.
    auto stopping = std::async(std::launch::async, [&] { proxy.stop(); });
    const bool returned = stopping.wait_for(10s) == std::future_status::ready;
    if (!returned) ::kill(pid, SIGKILL);
    stopping.wait();
    EXPECT_TRUE(returned) << "stop() waits for a registration that ignores SIGTERM";
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(proxy.isRegistered());
}

TEST_F(DNSServiceProxyTest, ANewRegistrationReplacesTheOldOneAndReleaseEndsIt) {
    pid_t second = 0;
    {
        DNSServiceProxy proxy(tools, recordingSender());
        proxy.registerProxyRecord("iPad", "_remotepairing._tcp", "local", 55321, "iPad.local", "192.0.2.10", "en0", {});
        const pid_t first = waitForRegistration().pid;

        proxy.registerProxyRecord("iPad", "_remotepairing._tcp", "local", 55400, "iPad.local", "192.0.2.11", "en0", {});
        EXPECT_TRUE(processGone(first)) << "the earlier registration ends before the new one starts";
        const StandInRecord record = waitForRegistration(first);
        second = record.pid;
        EXPECT_EQ(record.arguments.size(), 9u) << "no TXT entries, no TXT arguments";
        EXPECT_EQ(record.arguments.at(6), "55400");
        EXPECT_FALSE(processGone(second));
    }
    EXPECT_TRUE(processGone(second)) << "releasing the proxy does what stop() does";
}

TEST_F(DNSServiceProxyTest, RegisteringEndsOtherRegistrationsThatMentionTheInstanceName) {
    useListing(readFile(fixturePath("registration/ps-registrations.txt")));

    DNSServiceProxy proxy(tools, recordingSender());
    proxy.registerProxyRecord("iPhone", "_remotepairing._tcp", "local", 55321, "iPhone.local", "192.0.2.10", "en0", {});
    // "iPhone Pro" contains "iPhone" and goes too; the iPad and the zone dump (no -P) stay.
    EXPECT_EQ(signalled, (std::vector<pid_t>{2001, 2002}));
    waitForRegistration();

    // An empty instance name is part of every line: it must not end every registration.
    signalled.clear();
    proxy.registerProxyRecord("", "_remotepairing._tcp", "local", 55321, "iPhone.local", "192.0.2.10", "en0", {});
    EXPECT_TRUE(signalled.empty());
    EXPECT_TRUE(proxy.isRegistered());
}

TEST_F(DNSServiceProxyTest, ALaunchFailureThrowsProcessLaunchFailedWithTheLaunchError) {
    tools.dnsSd = (directory / "no-such-dns-sd").string();
    DNSServiceProxy proxy(tools, recordingSender());
    try {
        proxy.registerProxyRecord("iPhone", "_remotepairing._tcp", "local", 55321, "iPhone.local", "192.0.2.10", "en0",
                                  {});
        FAIL() << "expected ProxyError";
    } catch (const DNSServiceProxy::ProxyError& error) {
        EXPECT_EQ(error.kind(), DNSServiceProxy::ProxyError::Kind::processLaunchFailed);
        EXPECT_EQ(error.launchError(), std::errc::no_such_file_or_directory);
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("processLaunchFailed(", 0), 0u) << text;
        EXPECT_NE(text.find("No such file or directory)"), std::string::npos) << text;
    }
    EXPECT_FALSE(proxy.isRegistered());
    EXPECT_STREQ(DNSServiceProxy::ProxyError::notRunning().what(), "notRunning");
}

TEST_F(DNSServiceProxyTest, LeftoverCleanUpReadsTheProcessListByTheLineRules) {
    // Right-aligned identifiers, browses and zone dumps without -P, lines with no space or
    // an identifier that is not a number, and identifiers that reach process groups (0,
    // -1), init (1) or this process are never signalled. Another program's dns-sd -P is.
    useListing(readFile(fixturePath("registration/ps-leftovers.txt")) + "  " + std::to_string(::getpid()) +
               " /usr/bin/dns-sd -i en0 -P Myself _remotepairing._tcp local 1 a.local 192.0.2.10\n");

    std::vector<std::string> lines;
    DNSServiceProxy::killAllOrphanedProxyProcesses([&](const std::string& line) { lines.push_back(line); }, tools,
                                                   recordingSender());
    EXPECT_EQ(signalled, (std::vector<pid_t>{311, 4242}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Cleared 2 leftover Bonjour proxy registration(s) from a previous "
                                               "launch (pid 311, 4242)."}));

    // Without a callback the processes are still ended.
    signalled.clear();
    DNSServiceProxy::killAllOrphanedProxyProcesses({}, tools, recordingSender());
    EXPECT_EQ(signalled, (std::vector<pid_t>{311, 4242}));
}

TEST_F(DNSServiceProxyTest, LeftoverCleanUpEndsNothingWhenThereIsNothingToReadOrNothingToEnd) {
    struct Case {
        const char* name;
        std::string listing;
        bool psMissing;
        bool psHangs = false;
    };
    const Case cases[] = {
        {"no registration running", "    1 /sbin/init\n  500 /usr/bin/dns-sd -Z _remotepairing._tcp local\n", false},
        {"an empty list", "", false},
        {"output that is not UTF-8", "  311 /usr/bin/dns-sd -i en0 -P Bad\xff\xfe _remotepairing._tcp local\n", false},
        {"ps cannot be launched", "  311 /usr/bin/dns-sd -i en0 -P iPhone\n", true},
        // Killed past its time (5 s in the app), it lists no process.
        {"ps does not finish in time", "  311 /usr/bin/dns-sd -i en0 -P iPhone\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useListing(c.listing);
        ToolPaths paths = tools;
        if (c.psMissing) paths.ps = (directory / "no-such-ps").string();
        if (c.psHangs) environment.set("ORVANTA_PS_DELAY", "5");
        signalled.clear();
        bool logged = false;
        DNSServiceProxy::killAllOrphanedProxyProcesses([&](const std::string&) { logged = true; }, paths,
                                                       recordingSender(), {.processListing = 300ms});
        environment.unset("ORVANTA_PS_DELAY");
        EXPECT_TRUE(signalled.empty());
        EXPECT_FALSE(logged);
    }
}

TEST_F(DNSServiceProxyTest, LeftoverCleanUpReallyTerminatesTheListedProcesses) {
    // Two sleepers of our own stand for leftover registrations; the stand-in ps lists only
    // them, and the default signal sender ends them.
    auto first = Subprocess::launch("/bin/sleep", {"1000000"});
    auto second = Subprocess::launch("/bin/sleep", {"1000000"});
    struct EndAtExit {
        std::vector<Subprocess*> children;
        ~EndAtExit() {
            for (auto* child : children) child->terminate();
        }
    } guard{{first.get(), second.get()}};
    useListing("  " + std::to_string(first->pid()) +
               " /usr/bin/dns-sd -i en0 -P Left over _remotepairing._tcp local 55321 a.local 192.0.2.10\n  " +
               std::to_string(second->pid()) +
               " /usr/bin/dns-sd -i en0 -P Also left _remotepairing._tcp local 55400 b.local 192.0.2.10\n");

    std::vector<std::string> lines;
    DNSServiceProxy::killAllOrphanedProxyProcesses([&](const std::string& line) { lines.push_back(line); }, tools);

    for (auto* child : guard.children) {
        ASSERT_TRUE(child->waitUntilExit(10s)) << "pid " << child->pid() << " was not ended";
        EXPECT_TRUE(child->terminatedBySignal());
        EXPECT_EQ(child->terminationStatus(), SIGTERM);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "Cleared 2 leftover Bonjour proxy registration(s) from a previous launch (pid " +
                                 std::to_string(first->pid()) + ", " + std::to_string(second->pid()) + ").");
}

}  // namespace
