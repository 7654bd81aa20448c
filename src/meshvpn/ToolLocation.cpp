#include "meshvpn/ToolLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvanta {

ToolLocation::ToolLocation(std::optional<std::string> path, Defaults defaults)
    : defaults_(std::move(defaults)), path_(path ? std::move(*path) : search(defaults_)) {}

std::string ToolLocation::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void ToolLocation::setPath(std::string path) {
    // The search touches the file system: do it before taking the lock.
    if (path.empty()) path = search(defaults_);
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

std::string ToolLocation::search(const Defaults& defaults) {
    for (const auto& location : defaults.locations) {
        if (isExecutableFile(location)) return location;
    }
    return defaults.fallback;
}

bool ToolLocation::isExecutableFile(const std::string& path) {
    // Tools are started by absolute path only; a relative one would depend on the
    // working folder.
    if (path.empty() || path.front() != '/') return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace orvanta
