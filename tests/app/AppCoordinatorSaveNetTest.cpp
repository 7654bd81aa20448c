#include "app/AppCoordinator.h"

#include "persistence/DeviceProfileStore.h"
#include "support/CoordinatorHarness.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The thread sanitizer runs a thread of its own from the start; it touches no files.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t threadsOfOthers = 1;
#else
constexpr std::size_t threadsOfOthers = 0;
#endif

// A 64 KiB tmpfs over the folder, in a mount namespace of this process's own. Only a
// process with this one thread can move there whole (each later thread inherits it), so
// it waits for the helpers of earlier work to end; ctest runs each case in a fresh process.
bool mountTinyDisk(const std::filesystem::path& folder, std::string& error) {
    const std::size_t alone = 1 + threadsOfOthers;
    for (int i = 0; i < 100 && threadCount() > alone; ++i) std::this_thread::sleep_for(10ms);
    if (threadCount() > alone) {
        error = "other threads are running (run this case on its own)";
        return false;
    }
    std::filesystem::create_directories(folder);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// Writes into the folder until its disk has no byte left.
void fillDisk(const std::filesystem::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {}
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

class AppCoordinatorSaveTest : public test::CoordinatorTest {};

// A save that cannot be written says so to the user, and the views show what is stored.
TEST_F(AppCoordinatorSaveTest, AFailedWriteIsToldAndTheStoredProfilesShown) {
    const DeviceProfile stored = profile();
    DeviceProfile renamed = stored;
    renamed.displayName = "Renamed";
    DeviceProfile added = profile("Second", "tailscale");
    const struct {
        const char* name;
        bool fullDisk;  // else the folder is replaced by a file
        DeviceProfile saved;
        std::string userLine;
        std::vector<DeviceProfile> shown;
    } cases[] = {
        {"new profile, full disk",
         true,
         added,
         "Device \"Second\" could not be saved: No space left on device.",
         {stored}},
        {"changed profile, full disk",
         true,
         renamed,
         "Device \"Renamed\" could not be saved: No space left on device.",
         {stored}},
        {"folder gone", false, added, "Device \"Second\" could not be saved: Not a directory.", {}},
    };
    std::string error;
    if (!mountTinyDisk(folder.path() / "disk", error)) GTEST_SKIP() << "no tmpfs of our own: " << error;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto applicationFolder = folder.path() / "disk" / c.name;
        auto d = dependencies();
        d.applicationFolder = applicationFolder;
        make(std::move(d));
        coordinator->saveProfile(stored, true);
        ASSERT_EQ(userLines().back(), "Device \"Test iPhone\" added.");
        coordinator->logs().waitForFileWrites();

        if (c.fullDisk) {
            fillDisk(applicationFolder);
        } else {
            std::filesystem::remove_all(applicationFolder);
            std::ofstream(applicationFolder) << "not a folder";
        }
        coordinator->saveProfile(c.saved, true);
        EXPECT_EQ(userLines().back(), c.userLine);
        EXPECT_EQ(coordinator->profiles(), c.shown);

        coordinator->logs().waitForFileWrites();
        coordinator.reset();
        std::filesystem::remove_all(applicationFolder);
    }
}

}  // namespace
}  // namespace orvanta
