#include "platform/SystemInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orvanta {
namespace {

TEST(SystemInfoTest, AssignedValuesAreUnquotedAsTheShellWould) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single Quoted \\ kept'", "Single Quoted \\ kept"},
        {"PRETTY_NAME=Plain", "Plain"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\r\n", "Say \"hi\" $HOME"},
        {"# PRETTY_NAME=\"comment\"\nXPRETTY_NAME=no\nPRETTY_NAMES=no\n", std::nullopt},
        {"PRETTY_NAME=first\nPRETTY_NAME=second", "second"},
        {"PRETTY_NAME=", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemInfo::assignedValue(c.text, "PRETTY_NAME"), c.expected) << c.text;
}

TEST(SystemInfoTest, NamesComeFromTheirFilesElseFromTheSystem) {
    test::TemporaryDirectory folder;
    std::ofstream(folder / "os-release") << "ID=debian\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    std::ofstream(folder / "machine-info") << "PRETTY_HOSTNAME=\"Anna\xE2\x80\x99s Laptop\"\n";
    std::ofstream(folder / "empty") << "PRETTY_HOSTNAME=\n";
    EXPECT_EQ(SystemInfo::operatingSystemVersion(folder / "os-release"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(SystemInfo::computerName(folder / "machine-info"),
              std::optional<std::string>("Anna\xE2\x80\x99s Laptop"));

    // Without the files: the kernel's name and the host name.
    EXPECT_TRUE(SystemInfo::operatingSystemVersion(folder / "missing").starts_with("Linux "));
    const auto host = SystemInfo::computerName(folder / "empty");
    ASSERT_TRUE(host.has_value());
    EXPECT_FALSE(host->empty());
    EXPECT_EQ(SystemInfo::operatingSystemLabel(), "OS");
    EXPECT_EQ(SystemInfo::fallbackComputerName(), "Computer");
}

}  // namespace
}  // namespace orvanta
