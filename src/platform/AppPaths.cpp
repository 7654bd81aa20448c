#include "platform/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orvanta {
namespace {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path AppPaths::applicationSupportDirectory() {
#ifdef __APPLE__
    return homeDirectory() / "Library" / "Application Support";
#else
    // The XDG rule: only an absolute $XDG_DATA_HOME counts.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
    return homeDirectory() / ".local" / "share";
#endif
}

std::filesystem::path AppPaths::applicationDirectory() { return applicationSupportDirectory() / "Orvanta"; }

std::filesystem::path AppPaths::temporaryDirectory() { return std::filesystem::temp_directory_path(); }

}  // namespace orvanta
