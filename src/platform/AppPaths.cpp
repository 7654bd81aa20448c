#include "platform/AppPaths.h"

#include "platform/PrivateFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace orvanta {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> passwdHome(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

}  // namespace

AppPaths::Environment AppPaths::Environment::current() {
    Environment environment;
    environment.uid = ::geteuid();
    environment.home = variable("HOME");
    environment.userDatabaseHome = passwdHome(environment.uid);
    environment.dataHome = variable("XDG_DATA_HOME");
    environment.configHome = variable("XDG_CONFIG_HOME");
    environment.runtimeDirectory = variable("XDG_RUNTIME_DIR");
    std::error_code error;
    environment.temporaryFolder = std::filesystem::temp_directory_path(error);
    if (error || environment.temporaryFolder.empty()) environment.temporaryFolder = "/tmp";
    return environment;
}

std::optional<std::filesystem::path> AppPaths::homeDirectory(const Environment& environment) {
    if (environment.home && !environment.home->empty()) return *environment.home;
    if (environment.userDatabaseHome && !environment.userDatabaseHome->empty()) return *environment.userDatabaseHome;
    return std::nullopt;
}

std::filesystem::path AppPaths::homeStandIn(const Environment& environment) {
    return environment.temporaryFolder / ("orvanta-home-" + std::to_string(environment.uid));
}

std::filesystem::path AppPaths::applicationDirectory(const Environment& environment) {
    return applicationSupportDirectory(environment) / "Orvanta";
}

std::filesystem::path AppPaths::temporaryDirectory() { return std::filesystem::temp_directory_path(); }

std::filesystem::path AppPaths::runtimeDirectory(const Environment& environment) {
    if (auto session = sessionRuntimeDirectory(environment)) return *session;
    return environment.temporaryFolder / ("orvanta-runtime-" + std::to_string(environment.uid));
}

std::optional<std::string> AppPaths::prepareOwnFolders(const Environment& environment) {
    // Outer folders first: the stand-in holds the others when there is no home.
    std::vector<std::filesystem::path> folders;
    if (!homeDirectory(environment)) folders.push_back(homeStandIn(environment));
    folders.push_back(applicationDirectory(environment));
    if (!sessionRuntimeDirectory(environment)) folders.push_back(runtimeDirectory(environment));
    for (const auto& folder : folders) {
        // A folder that cannot be made is no refusal: what needs it says so when it fails.
        if (PrivateFolder::prepare(folder, environment.uid).outcome == PrivateFolder::Outcome::belongsToAnotherUser)
            return "Orvanta cannot use " + folder.string() + ": it belongs to another user.";
    }
    return std::nullopt;
}

}  // namespace orvanta
