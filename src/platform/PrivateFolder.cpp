#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

void PrivateFolder::create(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        // An existing one (EEXIST) is fine; any other failure shows at the next level down.
        ::mkdir(partial.c_str(), 0700);
    }
}

PrivateFolder::Result PrivateFolder::prepare(const std::filesystem::path& folder, uid_t owner) {
    create(folder);

    struct stat link {};
    if (::lstat(folder.c_str(), &link) != 0) return {Outcome::unusable, errno};
    // Whoever owns a link can point it elsewhere at any time.
    if (link.st_uid != owner) return {Outcome::belongsToAnotherUser};

    // Checked and tightened through one descriptor, so what is checked is what is changed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {Outcome::unusable, errno};
    Result result;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result = {Outcome::unusable, errno};
    } else if (status.st_uid != owner) {
        result = {Outcome::belongsToAnotherUser};
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::fchmod(fd, 0700) != 0) {
        result = {Outcome::unusable, errno};
    }
    ::close(fd);
    return result;
}

}  // namespace orvanta
