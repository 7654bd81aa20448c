#include "network/TunnelPortWatcher.h"

#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvanta {

// Feeds reads to the watcher's line handling directly, as its queue would.
class TunnelPortWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        watcher = std::make_shared<TunnelPortWatcher>();
        ports.clear();
        watcher->onPort = [this](std::uint16_t port) {
            std::lock_guard lock(mutex);
            ports.push_back(port);
        };
    }

    void feed(const std::string& bytes) { feedAs(currentGeneration(), bytes); }
    void feedAs(std::uint64_t generation, const std::string& bytes) { watcher->consume(generation, bytes); }
    std::uint64_t currentGeneration() {
        std::lock_guard lock(watcher->bufferMutex_);
        return watcher->generation_;
    }
    std::vector<std::uint16_t> received() {
        std::lock_guard lock(mutex);
        return ports;
    }

    std::shared_ptr<TunnelPortWatcher> watcher;
    std::mutex mutex;
    std::vector<std::uint16_t> ports;
};

}  // namespace orvanta

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

std::string endpointLine(const std::string& endpoint) {
    return "2025-03-14 09:26:53.402 Df remotepairingd[412:2f1c] Got tunnel endpoint: '" + endpoint + "'\n";
}

TEST(TunnelPortWatcherRuleTest, FindsThePortOfATunnelEndpointLine) {
    struct Case {
        std::string line;
        std::optional<std::uint16_t> port;
    };
    const std::string longPrefix(1 << 20, 'x');  // the rule must not recurse per character
    const Case cases[] = {
        {endpointLine("192.0.2.10:55000"), 55000},
        {endpointLine("[fd7a:115c:a1e0::4]:58000"), 58000},
        {endpointLine("fe80::1:4000"), 4000},  // unbracketed IPv6: the digits after the last colon
        {endpointLine("192.0.2.10:065535"), 65535},
        {endpointLine("192.0.2.10:65536"), std::nullopt},
        {endpointLine("192.0.2.10:99999999999999999999"), std::nullopt},
        {endpointLine("192.0.2.10:0"), std::nullopt},  // binding port 0 would open a random port
        {endpointLine("192.0.2.10:"), std::nullopt},
        {endpointLine("192.0.2.10"), std::nullopt},
        {"Got tunnel endpoint: '192.0.2.10:55000", std::nullopt},  // no closing quote
        {"remotepairingd[412:2f1c] Tunnel closed: '192.0.2.10:55000'", std::nullopt},
        {"got tunnel endpoint: '192.0.2.10:55000'", std::nullopt},  // case-sensitive
        {longPrefix + "Got tunnel endpoint: '192.0.2.10:55001'" + longPrefix, 55001},
        {"Got tunnel endpoint: '" + longPrefix + ":55002'", 55002},
        {"Got tunnel endpoint: '" + longPrefix, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 120));
        EXPECT_EQ(TunnelPortWatcher::portInLine(c.line), c.port);
    }
}

TEST_F(TunnelPortWatcherTest, ReadsBecomePortsLineByLine) {
    const std::string v4 = endpointLine("192.0.2.10:55000");
    const std::string v6 = endpointLine("[fd7a:115c:a1e0::4]:58000");
    const std::string accented =
        "2025-03-14 09:26:53.402 Df remotepairingd[412:2f1c] “Café” Got tunnel endpoint: '192.0.2.10:55003'\n";
    const auto cut = accented.find("é") + 1;  // inside the two bytes of "é"
    std::vector<std::string> byteByByte;
    for (char byte : v4) byteByByte.emplace_back(1, byte);
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::uint16_t> beforeLastRead;
        std::vector<std::uint16_t> ports;
    };
    const Case cases[] = {
        {"two messages in one read, in order", {v4 + v6}, {}, {55000, 58000}},
        {"the same message twice gives two calls", {v4, v4}, {55000}, {55000, 55000}},
        {"a message split across two reads", {v6.substr(0, 40), v6.substr(40)}, {}, {58000}},
        {"a read cut at every byte", byteByByte, {}, {55000}},
        {"a line without the endpoint text", {"Filtering the log data\n" + v4}, {}, {55000}},
        {"a read that ends inside a multi-byte character",
         {accented.substr(0, cut), accented.substr(cut)},
         {},
         {55003}},
        {"a read that is not UTF-8 is dropped", {"garbage \xff\xfe\n", v6}, {}, {58000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh watcher
        for (std::size_t i = 0; i + 1 < c.reads.size(); ++i) feed(c.reads[i]);
        EXPECT_EQ(received(), c.beforeLastRead);
        feed(c.reads.back());
        EXPECT_EQ(received(), c.ports);
    }
}

TEST_F(TunnelPortWatcherTest, TextOfAStoppedStreamGivesNoCall) {
    const std::string line = endpointLine("192.0.2.10:55000");
    const auto cut = line.find("55000");
    const auto oldStream = currentGeneration();
    feed(line.substr(0, cut));
    watcher->stop();

    feedAs(oldStream, line);  // a read of the old stream still on its way
    feed(line.substr(cut));   // the rest of a line whose start stop() emptied
    EXPECT_TRUE(received().empty());

    feed(line);
    EXPECT_EQ(received(), (std::vector<std::uint16_t>{55000}));

    watcher->onPort = nullptr;
    feed(line);
    EXPECT_EQ(received().size(), 1u);
}

// The stand-in log tool: prints the fixture, then streams nothing until SIGTERM.
TEST(TunnelPortWatcherStreamTest, StreamsTheLogToolAndStopEndsIt) {
    TemporaryDirectory directory;
    const auto recordPath = directory / "log-arguments";
    ScopedEnvironment environment;
    environment.set("ORVANTA_LOG_STREAM_RECORD", recordPath);
    environment.set("ORVANTA_LOG_STREAM_OUTPUT", fixturePath("registration/log-stream.txt"));
    ToolPaths tools;
    tools.log = toolPath("log-stream");

    std::mutex mutex;
    std::vector<std::uint16_t> ports;
    auto watcher = std::make_shared<TunnelPortWatcher>(tools);
    watcher->onPort = [&](std::uint16_t port) {
        std::lock_guard lock(mutex);
        ports.push_back(port);
    };
    watcher->start();

    auto portsSoFar = [&] {
        std::lock_guard lock(mutex);
        return ports;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (portsSoFar().size() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // The port above 65535 gives no call; the repeat gives one.
    EXPECT_EQ(portsSoFar(), (std::vector<std::uint16_t>{55000, 58000, 55000}));

    // The record is written before the output, so it is complete by now.
    const std::optional<StandInRecord> record = StandInRecord::read(recordPath);
    ASSERT_TRUE(record);
    EXPECT_EQ(
        record->arguments,
        (std::vector<std::string>{"stream", "--style", "compact", "--predicate",
                                  R"(process == "remotepairingd" AND eventMessage CONTAINS "Got tunnel endpoint")"}));

    watcher->onPort = nullptr;
    watcher->stop();
    EXPECT_TRUE(eventually([&] { return processGone(record->pid); }, 10s))
        << "stop() sends the log process the termination request";
}

TEST(TunnelPortWatcherStreamTest, ALogToolThatCannotStartIsSilent) {
    TemporaryDirectory directory;
    ToolPaths tools;
    tools.log = (directory / "no-such-log").string();
    auto watcher = std::make_shared<TunnelPortWatcher>(tools);
    EXPECT_NO_THROW(watcher->start());
    EXPECT_NO_THROW(watcher->stop());
}

}  // namespace
