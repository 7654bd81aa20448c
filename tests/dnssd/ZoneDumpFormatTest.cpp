#include "dnssd/ZoneDumpFormat.h"

#include "bonjour/ZoneDumpParser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvanta;

namespace {

struct EscapeCase {
    const char* name;
    std::string raw;
    std::string printed;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapedLabelTest : public ::testing::TestWithParam<EscapeCase> {};

// As dns-sd prints instance names: the capture's rules depend on what it sees.
TEST_P(EscapedLabelTest, EscapesAsDnsSdDoes) {
    EXPECT_EQ(ZoneDumpFormat::escapedLabel(GetParam().raw), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EscapedLabelTest,
    ::testing::Values(EscapeCase{"plain", "9B6C1A3E-5D2F", "9B6C1A3E-5D2F"},
                      EscapeCase{"space", "Janes iPhone (2)", "Janes\\032iPhone\\032(2)"},
                      EscapeCase{"dot", "a.b", "a\\.b"}, EscapeCase{"backslash", "a\\b", "a\\\\b"},
                      EscapeCase{"nul and control bytes", std::string("a\0b\x01\x1f", 5), "a\\000b\\001\\031"},
                      EscapeCase{"newline cannot end the line", "a\nb", "a\\010b"},
                      EscapeCase{"DEL and the rest of ASCII as they are", "\x7f!\"#;~", "\x7f!\"#;~"},
                      EscapeCase{"UTF-8 as it is", "Jane\xe2\x80\x99s iPhone", "Jane\xe2\x80\x99s\\032iPhone"}));

TEST(ZoneDumpFormatTest, HostNamesTakeDnsSdsEscapingAndTheTrailingDot) {
    EXPECT_EQ(ZoneDumpFormat::hostName("Janes-iPhone.local"), "Janes-iPhone.local.");
    EXPECT_EQ(ZoneDumpFormat::hostName("Janes-iPhone.local."), "Janes-iPhone.local.");
    // Avahi's own escapes undone, dns-sd's put in their place.
    EXPECT_EQ(ZoneDumpFormat::hostName("Janes\\032iPhone.local"), "Janes\\032iPhone.local.");
    EXPECT_EQ(ZoneDumpFormat::hostName("a\\.b.local"), "a\\.b.local.");
}

TEST(ZoneDumpFormatTest, TXTStringsAreQuotedAndCannotBreakTheLine) {
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString("authTag=q0G4+vOa1w=="), "\"authTag=q0G4+vOa1w==\"");
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString("a=\"x\\y\""), "\"a=\\\"x\\\\y\\\"\"");
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString("a=1\nb=2"), "\"a=1\\010b=2\"");
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString("n=J\xc3\xa9"), "\"n=J\xc3\xa9\"");
    // Bytes that are not UTF-8 would make the reader drop the whole chunk they arrive in.
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString("k=\xff\xc3"), "\"k=\\255\\195\"");
    EXPECT_EQ(ZoneDumpFormat::quotedTXTString(""), "\"\"");
}

TEST(ZoneDumpFormatTest, LinesHaveTheToolsColumns) {
    const ZoneDumpFormat::Record record{
        "Janes iPhone", "_remotepairing._tcp", "Janes-iPhone.local", 49152, {"identifier=9B6C", "ver=23"}};
    EXPECT_EQ(ZoneDumpFormat::instanceBlock(record),
              "\n_remotepairing._tcp                             PTR     Janes\\032iPhone._remotepairing._tcp\n"
              "Janes\\032iPhone._remotepairing._tcp             SRV     0 0 49152 Janes-iPhone.local. ; Replace "
              "with unicast FQDN of target host\n"
              "Janes\\032iPhone._remotepairing._tcp             TXT     \"identifier=9B6C\" \"ver=23\"\n");
    const ZoneDumpFormat::Record empty{"9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61", "_remotepairing._tcp", "h.local", 1, {}};
    EXPECT_EQ(ZoneDumpFormat::recordLines(empty).substr(ZoneDumpFormat::recordLines(empty).find('\n') + 1),
              "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp TXT     \"\"\n");
}

// What this program writes is what the app's capture reads: header, blocks and repeats.
TEST(ZoneDumpFormatTest, TheCaptureReadsWhatIsWritten) {
    ZoneDumpParser parser;
    std::vector<CapturedBonjourService> seen;
    std::vector<std::string> logged;
    parser.onServiceUpdated = [&](const CapturedBonjourService& service) { seen.push_back(service); };
    parser.onLog = [&](const std::string& line) { logged.push_back(line); };

    const ZoneDumpFormat::Record phone{"9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61",
                                       "_remotepairing._tcp",
                                       "Janes-iPhone.local",
                                       49152,
                                       {"identifier=9B6C1A3E", "authTag=q0G4+vOa1w==", "ver=23", "note=two words"}};
    parser.consumeBytes(ZoneDumpFormat::header("_remotepairing._tcp", "local", std::chrono::system_clock::now()));
    parser.consumeBytes(ZoneDumpFormat::instanceBlock(phone));
    parser.consumeBytes(ZoneDumpFormat::recordLines(phone));

    ASSERT_EQ(seen.size(), 4u);  // an SRV and a TXT line each time
    const CapturedBonjourService& last = seen.back();
    EXPECT_EQ(last.name, phone.instanceName);
    EXPECT_EQ(last.host, "Janes-iPhone.local");
    EXPECT_EQ(last.port, 49152);
    EXPECT_EQ(last.txt, (std::map<std::string, std::string>{
                            {"identifier", "9B6C1A3E"}, {"authTag", "q0G4+vOa1w=="}, {"ver", "23"}, {"note", "two"}}));
    EXPECT_TRUE(logged.empty());

    // A renamed instance (a space in its name) is seen as the designed tool shows it.
    parser.consumeBytes(
        ZoneDumpFormat::instanceBlock({"Janes iPhone (2)", "_remotepairing._tcp", "Janes-iPhone.local", 1, {}}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("record Janes\\032iPhone\\032(2) — instance name lost a naming conflict"),
              std::string::npos)
        << logged[0];
}

}  // namespace
