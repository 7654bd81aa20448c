#include "bonjour/ZoneDumpParser.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace orvanta;

namespace {

const std::string kType = "_remotepairing._tcp";

// Record lines as dns-sd -Z prints them: the name in a 47-character column.
std::string column(const std::string& instance) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%-47s", (instance + "." + kType).c_str());
    return buffer;
}
std::string srv(const std::string& instance, const std::string& port, const std::string& host) {
    return column(instance) + " SRV     0 0 " + port + " " + host + " ; Replace with unicast FQDN of target host\n";
}
std::string txt(const std::string& instance, const std::vector<std::string>& strings) {
    std::string line = column(instance) + " TXT    ";
    if (strings.empty()) line += " \"\"";
    for (const auto& s : strings) line += " \"" + s + "\"";
    return line + "\n";
}

// One event per sighting or log line, in the order they happened.
std::string describe(const CapturedBonjourService& s) {
    std::string text = "seen " + s.name + " " + s.host + ":" + (s.port ? std::to_string(*s.port) : "none") + " {";
    for (const auto& [key, value] : s.txt) text += key + "=" + value + ";";
    return text + "}";
}

struct ParserCase {
    const char* name;
    std::vector<std::string> chunks;
    std::set<std::string> activeProxyHosts;
    std::vector<std::string> expected;
};

void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> run(ZoneDumpParser& parser, const ParserCase& c) {
    std::vector<std::string> events;
    parser.onServiceUpdated = [&](const CapturedBonjourService& s) {
        EXPECT_EQ(s.serviceType, kType);
        EXPECT_EQ(s.domain, "local");
        EXPECT_FALSE(s.resolvedDeviceName);
        events.push_back(describe(s));
    };
    parser.onLog = [&](const std::string& line) { events.push_back("log " + line); };
    parser.activeProxyHosts = [&] { return c.activeProxyHosts; };
    for (const auto& chunk : c.chunks) parser.consumeBytes(chunk);
    return events;
}

const std::string kSplit = srv("A", "49152", "Janes-iPhone.local.");
const std::string kAccent = srv("A", "49152", "J\xC3\xA9r\xC3\xB4me-iPhone.local.");  // Jérôme

const ParserCase kCases[] = {
    {"HeaderCommentsAndPtrLinesAreIgnored",
     {"Browsing for _remotepairing._tcp.local\nDATE: ---Tue 14 May 2024---\n10:41:13.366  ...STARTING...\n\n"
      "; To direct clients to browse a different domain, substitute that domain in place of '@'\n"
      "lb._dns-sd._udp                                 PTR     @\n"
      "_remotepairing._tcp                             PTR     A._remotepairing._tcp\n" +
      column("A") + " PTR     x\n" + column("A") + " srv     0 0 49152 a.local.\n" +
      "A._remotepairing._udp SRV 0 0 49152 a.local.\n" + "A._remotepairing._tcp\tSRV 0 0 49152 a.local.\n" +
      column("A") + " SRV     0 0 49152\n" + column("A") + " SRV     0 0 49152 .\n"},
     {},
     {}},
    {"AddressAndScopedHostsAreSkippedSilently",
     {srv("A", "49152", "192.168.1.20."), srv("B", "49152", "fe80::1c2b:3cff:fe4d:5e6f."),
      srv("C", "49152", "fe80::1%en0."), srv("D", "49152", "Janes-iPhone%en0.local."), srv("E", "49152", "::1")},
     {},
     {}},
    {"TxtBeforeSrvIsHeldUntilTheSrvArrives",
     {txt("A", {"ver=23"}), srv("A", "49152", "Janes-iPhone.local.")},
     {},
     {"seen A Janes-iPhone.local:49152 {ver=23;}"}},
    {"EachTxtReplacesTheWholeRecordAndAnEmptyOneClearsIt",
     {srv("A", "49152", "a.local."), txt("A", {"a=1", "b=2"}), txt("A", {"c=3"}), txt("A", {}),
      srv("A", "49153", "a.local.")},
     {},
     {"seen A a.local:49152 {}", "seen A a.local:49152 {a=1;b=2;}", "seen A a.local:49152 {c=3;}",
      "seen A a.local:49152 {}", "seen A a.local:49153 {}"}},
    {"TxtStringsSplitAtTheFirstEqualsAndSkipThoseWithout",
     {srv("A", "49152", "a.local."),
      txt("A", {"ver", "a=b=c", "authTag=q0G4+vOa1w==", "=x", "e=", "a=d", "q=\\\"x\\\""})},
     {},
     {"seen A a.local:49152 {}", "seen A a.local:49152 {=x;a=d;authTag=q0G4+vOa1w==;e=;q=\\\"x\\\";}"}},
    {"ALineSplitAcrossReadsIsParsedOnceWhole",
     {kSplit.substr(0, 20), kSplit.substr(20, 40), kSplit.substr(60, kSplit.size() - 61), "\n" + txt("A", {"k=v"})},
     {},
     {"seen A Janes-iPhone.local:49152 {}", "seen A Janes-iPhone.local:49152 {k=v;}"}},
    {"AReadEndingInsideACharacterKeepsItsTail",
     // The first read stops after the first byte of "é"; the complete line before it counts.
     {srv("B", "1", "b.local.") + kAccent.substr(0, kAccent.find('\xA9')), kAccent.substr(kAccent.find('\xA9'))},
     {},
     {"seen B b.local:1 {}", "seen A J\xC3\xA9r\xC3\xB4me-iPhone.local:49152 {}"}},
    {"AReadThatIsNotUtf8IsDroppedWhole",
     {srv("A", "1", "a.local.") + srv("B", "2", "b\xFF.local."), srv("C", "3", "c.local.")},
     {},
     {"seen C c.local:3 {}"}},
    {"ConflictRenamedHostIsRecoveredAndLoggedOnce",
     {srv("A", "49152", "Janes-iPhone-2.local."), srv("A", "49152", "Janes-iPhone-2.local."),
      srv("B", "1", "iPad-23.local.")},
     {"other.local"},
     {"log Bonjour: _remotepairing._tcp record A — host \"Janes-iPhone-2.local\" lost a naming conflict — "
      "recovered as \"Janes-iPhone.local\".",
      "seen A Janes-iPhone.local:49152 {}", "seen A Janes-iPhone.local:49152 {}",
      "log Bonjour: _remotepairing._tcp record B — host \"iPad-23.local\" lost a naming conflict — recovered as "
      "\"iPad.local\".",
      "seen B iPad.local:1 {}"}},
    {"OwnProxyRegistrationSeenBackIsASelfLoop",
     {srv("A", "49152", "Janes-iPhone-2.local."), txt("A", {"k=v"}), srv("A", "49152", "Janes-iPhone-2.local.")},
     {"janes-iphone.local"},
     {"log Bonjour: ignoring _remotepairing._tcp record A — host \"Janes-iPhone-2.local\" matches this Mac's own "
      "active proxy registration for \"Janes-iPhone.local\" — self-loop, not a real device."}},
    {"OwnNonAsciiRegistrationIsASelfLoopUnderFullLowerCasing",
     // "ÉMILE" lower-cases to "émile" only under the full mapping, as the coordinator's set does.
     {srv("A", "49152", "\xC3\x89MILE-iPhone-2.local.")},
     {"\xC3\xA9mile-iphone.local"},
     {"log Bonjour: ignoring _remotepairing._tcp record A — host \"\xC3\x89MILE-iPhone-2.local\" matches this "
      "Mac's own active proxy registration for \"\xC3\x89MILE-iPhone.local\" — self-loop, not a real device."}},
    {"SuffixesStartingWithZeroOrOneAreNames",
     {srv("A", "1", "iPhone-10.local."), srv("B", "2", "iPhone-1.local."), srv("C", "3", "iPhone-15"),
      srv("D", "4", "iPhone-2x.local.")},
     {"iphone.local"},
     {"seen A iPhone-10.local:1 {}", "seen B iPhone-1.local:2 {}", "seen C iPhone-15:3 {}",
      "seen D iPhone-2x.local:4 {}"}},
    {"InstanceNameWithABackslashIsRejectedOncePerName",
     {srv("Janes\\032iPhone\\032(2)", "49152", "Janes-iPhone.local."), txt("Janes\\032iPhone\\032(2)", {"k=v"}),
      srv("Janes\\032iPhone\\032(2)", "49152", "Janes-iPhone.local."), srv("x\\.y", "1", "x.local.")},
     {},
     {"log Bonjour: ignoring _remotepairing._tcp record Janes\\032iPhone\\032(2) — instance name lost a naming "
      "conflict and was auto-renamed.",
      "log Bonjour: ignoring _remotepairing._tcp record x\\.y — instance name lost a naming conflict and was "
      "auto-renamed."}},
    {"PortMustBeADecimalSixteenBitNumber",
     {srv("A", "65536", "a.local."), srv("A", "x", "a.local."), srv("A", "-1", "a.local."),
      srv("A", "99999999999999999999", "a.local."), srv("A", "+", "a.local."), srv("A", "0x50", "a.local."),
      srv("B", "+80", "b.local."), srv("C", "65535", "c.local."), srv("D", "0049152", "d.local.")},
     {},
     {"seen B b.local:80 {}", "seen C c.local:65535 {}", "seen D d.local:49152 {}"}},
    {"EmptyInstanceNameIsAllowed",
     {"._remotepairing._tcp SRV 0 0 7 e.local. extra fields\n"},
     {},
     {"seen  e.local:7 {}"}},
};

class ZoneDumpParserTable : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ZoneDumpParserTable, ChunksGiveSightingsAndLogLines) {
    ZoneDumpParser parser;
    EXPECT_EQ(run(parser, GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneDumpParserTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(ZoneDumpParserTest, ResetForgetsRecordsPartialLinesAndLoggedNames) {
    ZoneDumpParser parser;
    std::vector<std::string> events;
    std::set<std::string> active;
    parser.onServiceUpdated = [&](const CapturedBonjourService& s) { events.push_back(describe(s)); };
    parser.onLog = [&](const std::string& line) { events.push_back(line.substr(0, line.find(" record"))); };
    parser.activeProxyHosts = [&] { return active; };

    // Recovered first, then a self-loop once the bridge runs: one line per name, shared by both.
    parser.consume(srv("A", "1", "a-2.local."));
    active = {"a.local"};
    parser.consume(srv("A", "1", "a-2.local."));
    parser.consume(txt("B", {"k=v"}) + column("C") + " SRV     0 0 4");
    EXPECT_EQ(events, (std::vector<std::string>{"Bonjour: _remotepairing._tcp", "seen A a.local:1 {}"}));

    events.clear();
    parser.reset();
    parser.consume("9 c.local.\n");               // the partial line is gone
    parser.consume(srv("B", "2", "b.local."));    // and so is B's TXT
    parser.consume(srv("A", "1", "a-2.local."));  // and the logged name
    EXPECT_EQ(events, (std::vector<std::string>{"seen B b.local:2 {}", "Bonjour: ignoring _remotepairing._tcp"}));
}

TEST(ZoneDumpParserTest, ALineLongerThan64KiBIsDroppedWithOneNoticePerStart) {
    ZoneDumpParser parser;
    std::vector<std::string> events;
    parser.onServiceUpdated = [&](const CapturedBonjourService& s) { events.push_back(describe(s)); };
    parser.onLog = [&](const std::string& line) { events.push_back("log " + line); };
    // An SRV line that would parse, padded with spaces to `length` bytes before its "\n",
    // and fed in reads of 4 KiB as a pipe gives them.
    const auto padded = [](std::string line, std::size_t length) {
        line.pop_back();
        line.resize(length, ' ');
        return line + "\n";
    };
    const auto feed = [&](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); i += 4096) parser.consumeBytes(text.substr(i, 4096));
    };
    const std::string notice = "log Bonjour: ignoring a zone-dump line longer than 65536 bytes.";

    feed(padded(srv("A", "1", "a.local."), 65536));  // exactly the bound: read
    feed(padded(srv("B", "2", "b.local."), 65537));  // one byte more: dropped
    feed(srv("C", "3", "c.local."));
    feed(padded(srv("D", "4", "d.local."), 4 << 20));  // dropped too, without a second notice
    feed(srv("E", "5", "e.local."));
    EXPECT_EQ(events,
              (std::vector<std::string>{"seen A a.local:1 {}", notice, "seen C c.local:3 {}", "seen E e.local:5 {}"}));

    // Once per start: after a restart the next long line is noted again.
    events.clear();
    parser.reset();
    feed(padded(srv("B", "2", "b.local."), 70000) + srv("C", "3", "c.local."));
    EXPECT_EQ(events, (std::vector<std::string>{notice, "seen C c.local:3 {}"}));
}

TEST(ZoneDumpParserTest, TwoSightingsOfOneServiceShareTheIdButAreNotEqual) {
    ZoneDumpParser parser;
    std::vector<CapturedBonjourService> seen;
    parser.onServiceUpdated = [&](const CapturedBonjourService& s) { seen.push_back(s); };
    parser.consume(srv("A", "1", "a.local."));
    while (std::chrono::system_clock::now() == seen.front().lastSeen) {}
    parser.consume(srv("A", "1", "a.local."));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id(), seen[1].id());
    EXPECT_NE(seen[0], seen[1]);
    seen[1].lastSeen = seen[0].lastSeen;
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(ZoneDumpParserTest, ConflictSuffixIsStrippedKeepingTheRestOfTheName) {
    const std::pair<std::string, std::string> cases[] = {
        {"iPhone-2.local", "iPhone.local"},   {"iPhone-2.local.", "iPhone.local."},
        {"IPHONE-9.LOCAL", "IPHONE.local"},   {"iPhone-23", "iPhone"},
        {"my-phone-3.lan", "my-phone-3.lan"}, {"iPhone-10.local", "iPhone-10.local"},
        {"a-b-4.local", "a-b.local"},
    };
    for (const auto& [host, expected] : cases) {
        EXPECT_EQ(ZoneDumpParser::stripNamingConflictSuffix(host), expected) << host;
        EXPECT_EQ(ZoneDumpParser::hasNamingConflictSuffix(host), host != expected) << host;
    }
}
