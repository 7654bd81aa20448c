#include "platform/OpenFiles.h"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>

namespace orvanta {

std::optional<std::size_t> OpenFiles::inUse() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        if (errno == EMFILE) return softLimit();
        return std::nullopt;
    }
    const int own = ::dirfd(folder);
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;          // "." and ".."
        if (std::atoi(entry->d_name) == own) continue;  // the listing's own descriptor
        ++count;
    }
    ::closedir(folder);
    return count;
}

}  // namespace orvanta
