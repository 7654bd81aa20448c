#include "platform/ToolPaths.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orvanta::test {
namespace {

// The app runs its own orvanta-dns-sd, never a dns-sd of the system's: from the build tree
// beside it, or from the libexec folder it is installed in.
TEST(ToolPathsTest, FindsOrvantaDnsSdBesideTheAppElseInTheLibexecFolder) {
    TemporaryDirectory folder;
    std::filesystem::create_directories(folder / "bin");
    const auto app = folder / "bin/orvanta";
    EXPECT_EQ(ToolPaths::dnsSdFor(app), (folder / "libexec/orvanta/orvanta-dns-sd").string());

    std::ofstream(folder / "bin/orvanta-dns-sd").close();
    EXPECT_EQ(ToolPaths::dnsSdFor(app), (folder / "bin/orvanta-dns-sd").string());

    EXPECT_EQ(std::filesystem::path(ToolPaths{}.dnsSd).filename(), "orvanta-dns-sd");
}

}  // namespace
}  // namespace orvanta::test
