#include "platform/FileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    return readWholeFile(path, std::string().max_size());
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Counted as it arrives: a file may grow while it is read, and some report no size.
            if (static_cast<std::size_t>(n) > maxBytes - contents.size()) {
                ::close(fd);
                errno = EFBIG;
                return std::nullopt;
            }
            contents.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
    }
    ::close(fd);
    return contents;
}

}  // namespace orvanta
