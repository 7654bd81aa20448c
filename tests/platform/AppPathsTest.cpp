#include "platform/AppPaths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

constexpr uid_t otherUser = 4242;

// The permission bits of a folder, or -1 when there is none (not following a last link).
int modeOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

void makeFolder(const fs::path& path, mode_t mode, uid_t owner = ::geteuid()) {
    fs::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

// The app's folders in a temporary folder: a home, a user database entry, a shared
// temporary folder; each case changes what it is about and checks what start-up left.
TEST(AppPathsTest, OwnFoldersAreCreatedPrivateTightenedOrRefused) {
    const uid_t me = ::geteuid();
    const std::string id = std::to_string(me);
    struct Case {
        const char* name;
        bool needsRoot;  // gives a folder to another user
        std::function<void(AppPaths::Environment&, const fs::path&)> setUp;
        std::optional<std::string> refused;  // the folder named in the refusal, under the root
        std::map<std::string, int> modes;    // folder under the root, its mode afterwards (-1: none)
    };
    const std::string data = "home/.local/share/Orvanta";
    const std::string runtime = "tmp/orvanta-runtime-" + id;
    const std::string standIn = "tmp/orvanta-home-" + id;
    const Case cases[] = {
        {"nothing there yet: created 0700", false, [](auto&, auto&) {}, std::nullopt, {{data, 0700}, {runtime, 0700}}},
        {"our own with write bits for others: set to 0700",
         false,
         [&](auto&, const fs::path& root) {
             makeFolder(root / data, 0777);
             makeFolder(root / runtime, 0775);
         },
         std::nullopt,
         {{data, 0700}, {runtime, 0700}}},
        {"our own without them: left as it is",
         false,
         [&](auto&, const fs::path& root) { makeFolder(root / data, 0755); },
         std::nullopt,
         {{data, 0755}}},
        {"another user's data folder",
         true,
         [&](auto&, const fs::path& root) { makeFolder(root / data, 0777, otherUser); },
         data,
         {{data, 0777}}},
        {"another user's runtime folder",
         true,
         [&](auto&, const fs::path& root) { makeFolder(root / runtime, 0777, otherUser); },
         runtime,
         {{runtime, 0777}}},
        {"a link another user made to a folder of ours",
         true,
         [&](auto&, const fs::path& root) {
             makeFolder(root / "ours", 0700);
             fs::create_directories((root / data).parent_path());
             fs::create_directory_symlink(root / "ours", root / data);
             ASSERT_EQ(::lchown((root / data).c_str(), otherUser, otherUser), 0);
         },
         data,
         {}},
        {"HOME unset: the user database's home",
         false,
         [](auto& environment, auto&) { environment.home.reset(); },
         std::nullopt,
         {{"passwd-home/.local/share/Orvanta", 0700}, {data, -1}}},
        {"HOME unset and no user database entry: a stand-in of our own",
         false,
         [](auto& environment, auto&) {
             environment.home.reset();
             environment.userDatabaseHome.reset();
         },
         std::nullopt,
         {{standIn, 0700}, {standIn + "/.local/share/Orvanta", 0700}}},
        {"no home and another user's stand-in",
         true,
         [&](auto& environment, const fs::path& root) {
             environment.home = "";
             environment.userDatabaseHome.reset();
             makeFolder(root / standIn, 0777, otherUser);
         },
         standIn,
         {{standIn + "/.local", -1}}},
        {"XDG_RUNTIME_DIR empty: our own",
         false,
         [](auto& environment, auto&) { environment.runtimeDirectory = ""; },
         std::nullopt,
         {{runtime, 0700}}},
        {"XDG_RUNTIME_DIR names the session's: used, not made",
         false,
         [](auto& environment, const fs::path& root) { environment.runtimeDirectory = (root / "session").string(); },
         std::nullopt,
         {{"session", -1}, {runtime, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && me != 0) continue;  // only root can give a folder away
        test::TemporaryDirectory folder;
        const fs::path root = folder.path();
        makeFolder(root / "tmp", 01777);
        AppPaths::Environment environment;
        environment.uid = me;
        environment.home = (root / "home").string();
        environment.userDatabaseHome = (root / "passwd-home").string();
        environment.temporaryFolder = root / "tmp";
        c.setUp(environment, root);

        const auto refusal = AppPaths::prepareOwnFolders(environment);
        if (c.refused) {
            EXPECT_EQ(refusal, "Orvanta cannot use " + (root / *c.refused).string() + ": it belongs to another user.");
        } else {
            EXPECT_EQ(refusal, std::nullopt);
        }
        for (const auto& [path, mode] : c.modes) EXPECT_EQ(modeOf(root / path), mode) << path;
        // Never the root folder or the shared temporary folder itself.
        EXPECT_NE(AppPaths::runtimeDirectory(environment), fs::path("/"));
        EXPECT_NE(AppPaths::runtimeDirectory(environment), environment.temporaryFolder);
        EXPECT_NE(AppPaths::applicationSupportDirectory(environment).parent_path().parent_path(),
                  environment.temporaryFolder);
    }
}

}  // namespace
}  // namespace orvanta
