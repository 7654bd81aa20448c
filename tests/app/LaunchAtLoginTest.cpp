#include "app/LaunchAtLogin.h"

#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace orvanta {
namespace {

using test::TemporaryDirectory;
using test::writeFile;

TEST(LaunchAtLoginTest, EnableWritesAnEntryThatReadsBackAndDisableRemovesIt) {
    TemporaryDirectory home;
    const auto folder = home / "config/autostart";  // created on demand
    const std::filesystem::path exe = "/opt/Orvanta/bin/orvanta";

    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder, exe));
    EXPECT_NO_THROW(LaunchAtLogin::disable(folder));  // nothing to remove, not even a folder

    LaunchAtLogin::enable(folder, exe);
    LaunchAtLogin::enable(folder, exe);  // twice is fine
    EXPECT_TRUE(LaunchAtLogin::isEnabled(folder, exe));
    EXPECT_EQ(test::readFile(folder / "app.orvanta.Orvanta.desktop"),
              "[Desktop Entry]\nType=Application\nName=Orvanta\nExec=\"/opt/Orvanta/bin/orvanta\"\n"
              "Icon=app.orvanta.Orvanta\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // Only the entry itself is left in the folder: no temporary beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // An entry for another copy of the program does not start this one.
    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder, "/usr/bin/orvanta"));

    LaunchAtLogin::disable(folder);
    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder, exe));
    EXPECT_FALSE(std::filesystem::exists(folder / "app.orvanta.Orvanta.desktop"));
    EXPECT_NO_THROW(LaunchAtLogin::disable(folder));
}

TEST(LaunchAtLoginTest, ExecQuotesThePathAsTheDesktopEntrySpecificationRequires) {
    struct Case {
        std::string path;
        std::string exec;  // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/orvanta", R"("/usr/bin/orvanta")"},
        {"/home/ann/My Apps/orvanta", R"("/home/ann/My Apps/orvanta")"},
        // The quoting's backslashes are themselves escaped as the string value requires.
        {"/tmp/a\"b`c$d/orvanta", R"("/tmp/a\\"b\\`c\\$d/orvanta")"},
        {"/tmp/back\\slash/orvanta", R"("/tmp/back\\\\slash/orvanta")"},
        {"/tmp/100%/orvanta", R"("/tmp/100%%/orvanta")"},
        {"/tmp/semi;colon & 'quote'/orvanta", R"("/tmp/semi;colon & 'quote'/orvanta")"},
        {"/tmp/tab\there/orvanta", R"("/tmp/tab\there/orvanta")"},
    };
    TemporaryDirectory folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LaunchAtLogin::execValue(c.path), c.exec);
        EXPECT_EQ(LaunchAtLogin::programOfExecValue(c.exec), c.path);
        LaunchAtLogin::enable(folder.path(), c.path);
        EXPECT_TRUE(LaunchAtLogin::isEnabled(folder.path(), c.path));
    }
    for (const std::string malformed : {"", R"("/usr/bin/orvanta)", R"("/a\b")", "/usr/bin/100%", R"("/a"b)"}) {
        EXPECT_EQ(LaunchAtLogin::programOfExecValue(malformed), std::nullopt) << malformed;
    }
    EXPECT_EQ(LaunchAtLogin::programOfExecValue("/usr/bin/orvanta --hidden"), "/usr/bin/orvanta");
}

TEST(LaunchAtLoginTest, AnEntrySwitchedOffByTheDesktopReadsAsOff) {
    TemporaryDirectory folder;
    const std::string exe = "/usr/bin/orvanta";
    const std::string start = "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/orvanta\"\n";
    writeFile(folder / "app.orvanta.Orvanta.desktop", start + "Hidden=true\n");
    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder.path(), exe));
    writeFile(folder / "app.orvanta.Orvanta.desktop", start + "X-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder.path(), exe));
    // Keys of another group do not count.
    writeFile(folder / "app.orvanta.Orvanta.desktop", start + "[Desktop Action quit]\nHidden=true\n");
    EXPECT_TRUE(LaunchAtLogin::isEnabled(folder.path(), exe));
    // Enabling again switches it on.
    writeFile(folder / "app.orvanta.Orvanta.desktop", start + "Hidden=true\n");
    LaunchAtLogin::enable(folder.path(), exe);
    EXPECT_TRUE(LaunchAtLogin::isEnabled(folder.path(), exe));
}

// Tests run as root, whom permissions do not stop: a file where a folder must be does.
TEST(LaunchAtLoginTest, AFolderThatCannotBeWrittenThrowsTheSystemsError) {
    TemporaryDirectory home;
    writeFile(home / "config", "not a folder");
    try {
        LaunchAtLogin::enable(home / "config/autostart", "/usr/bin/orvanta");
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_TRUE(error.code() == std::errc::not_a_directory || error.code() == std::errc::file_exists)
            << error.code().message();
        EXPECT_NE(std::string(error.what()).find(error.code().message()), std::string::npos) << error.what();
    }

    // The entry's own name taken by a folder: enabling and disabling both refuse.
    const auto folder = home / "autostart";
    std::filesystem::create_directories(folder / "app.orvanta.Orvanta.desktop/inside");
    EXPECT_THROW(LaunchAtLogin::enable(folder, "/usr/bin/orvanta"), std::system_error);
    EXPECT_THROW(LaunchAtLogin::disable(folder), std::system_error);
    EXPECT_FALSE(LaunchAtLogin::isEnabled(folder, "/usr/bin/orvanta"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(LaunchAtLoginTest, TheDefaultEntryStartsThisExecutableFromTheUsersConfigFolder) {
    TemporaryDirectory config;
    test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config.path());
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(), config / "autostart");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    LaunchAtLogin::enable();
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(LaunchAtLogin::programOfExecValue(LaunchAtLogin::execValue(LaunchAtLogin::currentExecutable())),
              std::filesystem::canonical("/proc/self/exe").string());
    LaunchAtLogin::disable();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());

    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
    environment.set("XDG_CONFIG_HOME", "relative/config");
    environment.set("HOME", config.path());
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(), config / ".config/autostart");
    environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(LaunchAtLogin::autostartDirectory(), config / ".config/autostart");
}

}  // namespace
}  // namespace orvanta
