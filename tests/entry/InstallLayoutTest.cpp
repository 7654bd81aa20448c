// cmake --install lays down the program, its desktop entry and its icon under one
// desktop-file id, the one the login item's autostart entry uses too, and the program's
// orvanta-dns-sd where the program finds it.
#include "app/LaunchAtLogin.h"
#include "platform/Subprocess.h"
#include "platform/ToolPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

#include <sstream>

namespace orvanta::test {
namespace {

std::string entryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

TEST(InstallLayoutTest, InstallsTheProgramWithADesktopEntryAndIconOfOneId) {
    TemporaryDirectory folder;
    // A prefix with a space and a dollar sign: the entry's Exec must still name the program as one argument.
    const auto prefix = folder / "my $prefix";
    auto install = Subprocess::launch(
        "/usr/bin/cmake", {"--install", ORVANTA_BUILD_DIR, "--prefix", prefix.string()},
        {.standardOutput = Subprocess::Output::collect, .standardError = Subprocess::Output::collect});
    ASSERT_EQ(install->waitUntilExit(), 0) << install->standardOutput() << install->standardError();

    const auto program = prefix / "bin/orvanta";
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    // Its own dns-sd in the libexec folder, never one that passes for the system's tool.
    const auto dnsSd = prefix / "libexec/orvanta/orvanta-dns-sd";
    EXPECT_EQ(::access(dnsSd.c_str(), X_OK), 0);
    EXPECT_EQ(ToolPaths::dnsSdFor(program), dnsSd.string());
    EXPECT_FALSE(std::filesystem::exists(prefix / "bin/dns-sd"));
    EXPECT_FALSE(std::filesystem::exists(prefix / "bin/orvanta-dns-sd"));
    const auto entryPath = prefix / "share/applications" / LaunchAtLogin::entryFileName();
    ASSERT_TRUE(std::filesystem::exists(entryPath));
    const std::string entry = readFile(entryPath);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(entryValue(entry, "Type"), "Application");
    EXPECT_EQ(entryValue(entry, "Name"), "Orvanta");
    EXPECT_EQ(LaunchAtLogin::programOfExecValue(entryValue(entry, "Exec")), program.string());
    EXPECT_EQ(entryValue(entry, "Exec"), LaunchAtLogin::execValue(program));
    const std::string icon = entryValue(entry, "Icon");
    EXPECT_EQ(icon + ".desktop", LaunchAtLogin::entryFileName());
    EXPECT_TRUE(std::filesystem::exists(prefix / "share/icons/hicolor/scalable/apps" / (icon + ".svg")));
    EXPECT_NE(LaunchAtLogin::desktopEntry(program).find("Icon=" + icon + "\n"), std::string::npos);
    // The same picture is compiled in for the windows.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(":/" + icon + ".svg")));
}

}  // namespace
}  // namespace orvanta::test
