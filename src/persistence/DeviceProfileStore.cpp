#include "persistence/DeviceProfileStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>

namespace orvanta {
namespace {

std::string errnoText(int error) { return std::generic_category().message(error); }

std::string localStamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

}  // namespace

DeviceProfileStore::DeviceProfileStore(std::filesystem::path folder, Clock clock)
    : fileURL_(folder / "devices.json"),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

std::vector<DeviceProfile> DeviceProfileStore::load() {
    std::vector<DeviceProfile> profiles;
    std::vector<std::string> notes;
    queue_.sync([&] { profiles = readFile(notes); });
    report(notes);
    return profiles;
}

void DeviceProfileStore::save(const std::vector<DeviceProfile>& profiles) {
    std::vector<std::string> notes;
    queue_.sync([&] { writeFile(profiles, notes); });
    report(notes);
}

void DeviceProfileStore::upsert(const DeviceProfile& profile) {
    auto profiles = load();
    const auto id = profile.id();
    auto same = std::find_if(profiles.begin(), profiles.end(), [&](const DeviceProfile& p) { return p.id() == id; });
    if (same != profiles.end()) {
        *same = profile;
    } else {
        profiles.push_back(profile);
    }
    save(profiles);
}

void DeviceProfileStore::remove(const std::string& id) {
    auto profiles = load();
    std::erase_if(profiles, [&](const DeviceProfile& p) { return p.id() == id; });
    save(profiles);
}

std::vector<DeviceProfile> DeviceProfileStore::readFile(std::vector<std::string>& notes) {
    const auto unreadable = [&](const std::string& why) {
        // Once per unreadable file, not on every load until the next save.
        if (!holdsUnreadableFile_) notes.push_back("Profile file " + fileURL_.string() + " could not be read: " + why);
        holdsUnreadableFile_ = true;
        return std::vector<DeviceProfile>{};
    };

    const auto contents = readWholeFile(fileURL_);
    if (!contents) {
        if (errno == ENOENT) {
            holdsUnreadableFile_ = false;
            return {};
        }
        return unreadable(errnoText(errno));
    }
    // An empty file holds nothing worth keeping.
    if (contents->find_first_not_of(" \t\r\n") == std::string::npos) {
        holdsUnreadableFile_ = false;
        return {};
    }

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(*contents);
    } catch (const nlohmann::json::exception& error) {
        return unreadable(error.what());
    }
    if (!document.is_array()) return unreadable("the file does not hold a JSON array");

    std::vector<DeviceProfile> profiles;
    profiles.reserve(document.size());
    for (size_t index = 0; index < document.size(); ++index) {
        try {
            profiles.push_back(DeviceProfile::fromJSON(document[index]));
        } catch (const DeviceProfileDecodingError& error) {
            return unreadable("profile " + std::to_string(index + 1) + ": " + error.what());
        }
    }
    holdsUnreadableFile_ = false;
    return profiles;
}

void DeviceProfileStore::writeFile(const std::vector<DeviceProfile>& profiles, std::vector<std::string>& notes) {
    std::string bytes;
    try {
        auto document = nlohmann::ordered_json::array();
        for (const auto& profile : profiles) document.push_back(profile.toJSON());
        bytes = document.dump();
    } catch (const nlohmann::json::exception& error) {
        notes.push_back("Profiles not saved: they could not be encoded: " + std::string(error.what()));
        return;
    }

    if (holdsUnreadableFile_ && !setAsideUnreadableFile(notes)) return;

    try {
        AtomicFile::write(fileURL_, bytes);
    } catch (const std::system_error& error) {
        notes.push_back("Profiles not saved: " + std::string(error.what()));
    }
}

// Copies the file that failed to load to a name of its own beside it, so the save that
// follows cannot lose what it held. False (nothing may be written) when that fails.
bool DeviceProfileStore::setAsideUnreadableFile(std::vector<std::string>& notes) {
    std::error_code error;
    if (!std::filesystem::exists(fileURL_, error) && !error) {
        holdsUnreadableFile_ = false;
        return true;
    }
    const auto folder = fileURL_.parent_path();
    const std::string stem = "devices.unreadable-" + localStamp(clock_());
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const auto name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json";
        error.clear();
        if (std::filesystem::copy_file(fileURL_, folder / name, std::filesystem::copy_options::none, error)) {
            holdsUnreadableFile_ = false;
            notes.push_back("Profile file that could not be read was kept as " + (folder / name).string());
            return true;
        }
        if (error != std::errc::file_exists) break;
    }
    notes.push_back("Profiles not saved: the unreadable profile file could not be set aside: " + error.message());
    return false;
}

void DeviceProfileStore::report(const std::vector<std::string>& notes) const {
    if (!onDiagnostic) return;
    for (const auto& note : notes) onDiagnostic(note);
}

}  // namespace orvanta
