#include "platform/AppPaths.h"

#include <system_error>

namespace orvanta {

namespace {

// The XDG base directory rule: only an absolute value of the variable counts; else the
// folder under the home folder (the app's stand-in for a user without one).
std::filesystem::path baseDirectory(const std::optional<std::string>& value, const char* underHome,
                                    const AppPaths::Environment& environment) {
    if (value && value->starts_with('/')) return *value;
    return AppPaths::homeDirectory(environment).value_or(AppPaths::homeStandIn(environment)) / underHome;
}

}  // namespace

std::filesystem::path AppPaths::applicationSupportDirectory(const Environment& environment) {
    return baseDirectory(environment.dataHome, ".local/share", environment);
}

std::filesystem::path AppPaths::configurationDirectory(const Environment& environment) {
    return baseDirectory(environment.configHome, ".config", environment);
}

// Unset, empty or relative: none (the rule ignores a relative value).
std::optional<std::filesystem::path> AppPaths::sessionRuntimeDirectory(const Environment& environment) {
    if (environment.runtimeDirectory && environment.runtimeDirectory->starts_with('/'))
        return *environment.runtimeDirectory;
    return std::nullopt;
}

std::filesystem::path AppPaths::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::system_error(error, "Could not find this program's executable");
    return path;
}

}  // namespace orvanta
