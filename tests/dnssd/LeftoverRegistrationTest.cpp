// The app ends the registrations an earlier run left behind by their `ps` lines ("dns-sd"
// and "-P" in them): the real program's line has both, its zone dump's not, and a
// registration so ended exits with status 0.
#include "bonjour/DNSServiceProxy.h"
#include "platform/Subprocess.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orvanta::test {
namespace {

// Whether the process has its SIGTERM handler in place (so a signal now is a request, not
// an end): the caught-signals mask in /proc.
bool catchesSigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

std::string psLine(pid_t pid) {
    auto ps = Subprocess::launch("/bin/ps", {"-o", "pid=,command=", "-p", std::to_string(pid)},
                                 {.standardOutput = Subprocess::Output::collect});
    ps->waitUntilExit();
    return ps->standardOutput();
}

TEST(LeftoverRegistrationTest, TheCleanUpEndsALeftoverRegistrationByItsPsLineAndSparesTheZoneDump) {
    TemporaryDirectory folder;
    ScopedEnvironment environment;  // for the children started below, too
    // No system bus: both wait for one, as they would for a daemon not yet started.
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
    auto registration = Subprocess::launch(ORVANTA_DNS_SD_PROGRAM,
                                           {"-i", "lo", "-P", "Left-over", "_remotepairing._tcp", "local", "55000",
                                            "Left-over.local.", "192.0.2.10", "ver=23"},
                                           {.standardError = Subprocess::Output::collect});
    auto zoneDump = Subprocess::launch(ORVANTA_DNS_SD_PROGRAM, {"-Z", "_remotepairing._tcp", "local"});
    ASSERT_TRUE(eventually([&] { return catchesSigterm(registration->pid()) && catchesSigterm(zoneDump->pid()); }));

    std::ofstream(folder / "ps.txt") << psLine(registration->pid()) << psLine(zoneDump->pid());
    environment.set("ORVANTA_PS_LISTING", folder / "ps.txt");
    std::string logged;
    DNSServiceProxy::killAllOrphanedProxyProcesses([&](const std::string& line) { logged = line; },
                                                   ToolPaths{.ps = toolPath("ps-listing")});

    EXPECT_EQ(logged, "Cleared 1 leftover Bonjour proxy registration(s) from a previous launch (pid " +
                          std::to_string(registration->pid()) + ").")
        << readFile(folder / "ps.txt");
    ASSERT_TRUE(registration->waitUntilExit(std::chrono::seconds(2)));
    EXPECT_FALSE(registration->terminatedBySignal());
    EXPECT_EQ(registration->terminationStatus(), 0) << registration->standardError();
    EXPECT_TRUE(zoneDump->isRunning());
    zoneDump->terminate();
    ASSERT_TRUE(zoneDump->waitUntilExit(std::chrono::seconds(2)));
    EXPECT_EQ(zoneDump->terminationStatus(), 0);
}

}  // namespace
}  // namespace orvanta::test
