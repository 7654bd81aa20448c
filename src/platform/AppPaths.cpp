#include "platform/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orvanta {

std::optional<std::filesystem::path> AppPaths::homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return std::nullopt;
}

std::filesystem::path AppPaths::applicationDirectory() { return applicationSupportDirectory() / "Orvanta"; }

std::filesystem::path AppPaths::temporaryDirectory() { return std::filesystem::temp_directory_path(); }

}  // namespace orvanta
