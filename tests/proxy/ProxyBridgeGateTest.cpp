#include "proxy/PresenceGate.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

// Answers scripted per attempt: a tunnel state, or none and then the presence answer.
struct Answer {
    std::optional<std::string> tunnelState;
    bool present = false;
};

struct GateRun {
    PresenceGate::Outcome outcome;
    int sleeps = 0;
    int presenceQueries = 0;
    int attempts = 0;
};

GateRun runGate(std::vector<Answer> script) {
    GateRun run;
    std::size_t next = 0;
    auto current = [&]() -> const Answer& { return script[std::min(next, script.size() - 1)]; };
    PresenceGate::Probes probes;
    probes.tunnelState = [&](const std::string& host) {
        EXPECT_EQ(host, "Phone.local");
        ++run.attempts;
        return current().tunnelState;
    };
    probes.isHostPresent = [&](const std::string& host, double timeout) {
        EXPECT_EQ(host, "Phone.local");
        EXPECT_DOUBLE_EQ(timeout, 1.5);
        ++run.presenceQueries;
        return current().present;
    };
    probes.sleep = [&](double seconds) {
        EXPECT_DOUBLE_EQ(seconds, 1.5);
        ++run.sleeps;
        ++next;
    };
    run.outcome = PresenceGate::run("Phone.local", probes);
    return run;
}

struct GateCase {
    const char* name;
    std::vector<Answer> script;  // the last answer repeats
    bool passes;
    int sleeps;
    int presenceQueries;
    std::string detail;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class ProxyBridgeGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(ProxyBridgeGateTest, DecidesAfterTheExpectedAttempts) {
    const GateCase& c = GetParam();
    const GateRun run = runGate(c.script);
    EXPECT_EQ(run.outcome.passed, c.passes);
    EXPECT_EQ(run.sleeps, c.sleeps);
    EXPECT_EQ(run.attempts, c.sleeps + 1);
    EXPECT_EQ(run.presenceQueries, c.presenceQueries);
    EXPECT_EQ(run.outcome.detail, c.detail);
}

const std::optional<std::string> unknown;

INSTANTIATE_TEST_SUITE_P(
    Answers, ProxyBridgeGateTest,
    ::testing::Values(
        GateCase{"unavailablePassesAtOnce", {{"unavailable"}}, true, 0, 0, "devicectl tunnelState=unavailable"},
        GateCase{"otherStateFailsAfterFourAttempts", {{"connected"}}, false, 3, 0, "devicectl tunnelState=connected"},
        GateCase{"statesCompareCaseSensitively", {{"Unavailable"}}, false, 3, 0, "devicectl tunnelState=Unavailable"},
        GateCase{"connectingPassesAfterTenAttempts", {{"connecting"}}, true, 9, 0, "devicectl tunnelState=connecting"},
        GateCase{"unknownAbsentPassesAtOnce",
                 {{unknown, false}},
                 true,
                 0,
                 1,
                 "devicectl doesn't know this host, link probe=false"},
        GateCase{"unknownPresentFailsAfterFourAttempts",
                 {{unknown, true}},
                 false,
                 3,
                 4,
                 "devicectl doesn't know this host, link probe=true"},
        GateCase{"goesRemoteOnThirdAttempt",
                 {{"connected"}, {unknown, true}, {unknown, false}},
                 true,
                 2,
                 2,
                 "devicectl doesn't know this host, link probe=false"},
        // The counter is shared: a fourth answer that is neither connecting nor unavailable ends the tries.
        GateCase{"connectingThenOtherEndsOnFourth",
                 {{"connecting"}, {"connecting"}, {"connecting"}, {"connected"}},
                 false,
                 3,
                 0,
                 "devicectl tunnelState=connected"},
        GateCase{"otherThenConnectingRunsToTen",
                 {{"connected"}, {"connecting"}},
                 true,
                 9,
                 0,
                 "devicectl tunnelState=connecting"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta
