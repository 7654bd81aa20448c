#include "bonjour/BonjourCapture.h"

#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

std::string column(const std::string& instance) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%-47s", (instance + "._remotepairing._tcp").c_str());
    return buffer;
}
std::string srv(const std::string& instance, int port, const std::string& host) {
    return column(instance) + " SRV     0 0 " + std::to_string(port) + " " + host +
           " ; Replace with unicast FQDN of target host\n";
}
std::string txt(const std::string& instance, const std::string& string) {
    return column(instance) + " TXT     \"" + string + "\"\n";
}

// Drives the dns-sd stand-in through a private folder, and records what the capture reports.
class BonjourCaptureTest : public test::MainQueueTest {
protected:
    void SetUp() override {
        MainQueueTest::SetUp();
        environment.set("ORVANTA_DNS_SD_ZONE_DIR", folder.path());
        capture = std::make_shared<BonjourCapture>(ToolPaths{.dnsSd = test::toolPath("dns-sd-zone")});
        capture->onServiceUpdated = [this](const CapturedBonjourService& service) {
            if (blockFirstSighting && service.host == blockFirstSighting->host) {
                blockFirstSighting->entered.set_value();
                blockFirstSighting->release.wait_for(30s);
                blockFirstSighting.reset();
            }
            std::lock_guard lock(mutex);
            seen.push_back(service);
        };
        capture->onLog = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logs.push_back(line);
        };
    }
    void TearDown() override {
        capture->stop();  // the stand-in would otherwise sleep on
        capture.reset();
        MainQueueTest::TearDown();
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    // "PID ARGS..." of each run of the stand-in so far.
    std::vector<std::string> runs() {
        std::vector<std::string> lines;
        std::istringstream in(test::readFile(folder / "runs"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    pid_t pidOfRun(std::size_t index) {
        std::vector<std::string> lines;
        EXPECT_TRUE(runUntil([&] { return (lines = runs()).size() > index; }));
        return lines.size() > index ? std::stoi(lines[index]) : -1;
    }
    bool hasExited(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

    bool sawHost(const std::string& host) {
        std::lock_guard lock(mutex);
        for (const auto& service : seen)
            if (service.host == host) return true;
        return false;
    }
    std::vector<std::string> hostsSeen() {
        std::lock_guard lock(mutex);
        std::vector<std::string> hosts;
        for (const auto& service : seen) hosts.push_back(service.host);
        return hosts;
    }
    std::vector<std::string> logLines() {
        std::lock_guard lock(mutex);
        return logs;
    }

    struct Block {
        std::string host;
        std::promise<void> entered;
        std::shared_future<void> release;
    };

    test::ScopedEnvironment environment;
    test::TemporaryDirectory folder;
    std::shared_ptr<BonjourCapture> capture;
    std::mutex mutex;
    std::vector<CapturedBonjourService> seen;
    std::vector<std::string> logs;
    std::optional<Block> blockFirstSighting;  // set before start(), read on the capture's queue
};

TEST_F(BonjourCaptureTest, ReportsTheZoneDumpAndStopEndsTheTool) {
    write("dump-1.txt", test::readFile(test::fixturePath("bonjour/zone-dump.txt")));
    capture->start("_remotepairing._tcp", "local");

    const pid_t pid = pidOfRun(0);
    EXPECT_EQ(runs().at(0), std::to_string(pid) + " -Z _remotepairing._tcp local");
    ASSERT_TRUE(runUntil([&] { return logLines().size() == 2; }));

    const std::string first = "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61";
    const std::string second = "1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9";
    EXPECT_EQ(hostsSeen(), (std::vector<std::string>{"Janes-iPhone.local", "Janes-iPhone.local", "Toms-iPhone.local",
                                                     "Toms-iPhone.local"}));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.back().name, second);
        EXPECT_EQ(seen.back().port, 52311);
        EXPECT_EQ(seen.back().domain, "local");
        EXPECT_EQ(seen[1].name, first);
        EXPECT_EQ(seen[1].txt.at("authTag"), "q0G4+vOa1w==");
        EXPECT_EQ(seen[1].txt.size(), 5u);
    }
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "Bonjour: _remotepairing._tcp record " + second +
                      " — host \"Toms-iPhone-2.local\" lost a naming conflict — recovered as \"Toms-iPhone.local\".",
                  "Bonjour: ignoring _remotepairing._tcp record Janes\\032iPhone\\032(2) — instance name lost a "
                  "naming conflict and was auto-renamed."}));

    EXPECT_FALSE(hasExited(pid));
    capture->stop();
    EXPECT_TRUE(runUntil([&] { return hasExited(pid); }));
}

TEST_F(BonjourCaptureTest, ARestartForgetsRecordsLoggedNamesAndThePartialLine) {
    write("dump-1.txt", srv("A", 49152, "a.local.") + srv("R\\0322", 1, "r.local.") + column("P") + " SRV     0 0 4");
    // Each of these would be reported if the first run's state survived the restart.
    write("dump-2.txt", "9152 p.local.\n" + txt("A", "k=2") + srv("R\\0322", 1, "r.local.") + srv("B", 2, "b.local."));

    capture->start("_remotepairing._tcp", "local");
    ASSERT_TRUE(runUntil([&] { return logLines().size() == 1; }));
    const pid_t firstPid = pidOfRun(0);

    capture->start("_remotepairing._tcp", "local");
    EXPECT_TRUE(runUntil([&] { return hasExited(firstPid); }));
    ASSERT_TRUE(runUntil([&] { return sawHost("b.local"); }));
    EXPECT_EQ(hostsSeen(), (std::vector<std::string>{"a.local", "b.local"}));
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_EQ(runs().size(), 2u);
}

TEST_F(BonjourCaptureTest, OutputReadFromAStoppedRunNeverReachesTheNextRun) {
    write("dump-1.txt", srv("A", 1, "a.local."));
    write("dump-1-later.txt", srv("Z", 1, "stale.local."));
    write("dump-2.txt", srv("B", 2, "b.local."));

    // Hold the capture's queue in the first sighting while the first run writes more.
    std::promise<void> release;
    blockFirstSighting.emplace(Block{"a.local", {}, release.get_future().share()});
    auto entered = blockFirstSighting->entered.get_future();
    capture->start("_remotepairing._tcp", "local");
    ASSERT_EQ(entered.wait_for(10s), std::future_status::ready);

    const pid_t pid = pidOfRun(0);
    write("go-1", "");
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(folder / "printed-1"); }));
    // Wait until the capture has read the pipe, so that the stale chunk is already queued.
    const int pipe = ::open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDONLY | O_NONBLOCK);
    if (pipe >= 0) {
        EXPECT_TRUE(runUntil([&] {
            int unread = 0;
            return ::ioctl(pipe, FIONREAD, &unread) == 0 && unread == 0;
        }));
        ::close(pipe);
    }

    capture->stop();
    capture->start("_remotepairing._tcp", "local");
    release.set_value();
    ASSERT_TRUE(runUntil([&] { return sawHost("b.local"); }));
    EXPECT_EQ(hostsSeen(), (std::vector<std::string>{"a.local", "b.local"}));
}

TEST_F(BonjourCaptureTest, AToolThatCannotStartFindsNothing) {
    auto missing = std::make_shared<BonjourCapture>(ToolPaths{.dnsSd = (folder / "no-such-dns-sd").string()});
    bool called = false;
    missing->onServiceUpdated = [&](const CapturedBonjourService&) { called = true; };
    EXPECT_NO_THROW(missing->start("_remotepairing._tcp", "local"));
    missing->stop();
    EXPECT_FALSE(called);
}

}  // namespace
