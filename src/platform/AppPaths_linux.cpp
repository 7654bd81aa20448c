#include "platform/AppPaths.h"

#include <cstdlib>
#include <system_error>

namespace orvanta {

namespace {

// The XDG base directory rule: only an absolute value of the variable counts; else the
// folder under the home folder (the temporary folder for a user without one).
std::filesystem::path baseDirectory(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return AppPaths::homeDirectory().value_or(std::filesystem::temp_directory_path()) / underHome;
}

}  // namespace

std::filesystem::path AppPaths::applicationSupportDirectory() { return baseDirectory("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path AppPaths::configurationDirectory() { return baseDirectory("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path AppPaths::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::system_error(error, "Could not find this program's executable");
    return path;
}

}  // namespace orvanta
