#include "persistence/DeviceProfileStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/JsonDocument.h"
#include "platform/PrivateFolder.h"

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

// A save's temporary file: ".devices.json." and mkstemp's six letters or digits.
bool isSaveTemporary(const std::string& name) {
    constexpr std::string_view prefix = ".devices.json.";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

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
    PrivateFolder::create(folder);
    queue_.sync([this] { removeSaveTemporaries(); });
}

// A save killed between writing its temporary file and renaming it leaves the file
// behind; nothing else would ever remove it. Only our own regular files of that exact
// name pattern go, and only in our folder.
void DeviceProfileStore::removeSaveTemporaries() const {
    std::error_code error;
    std::filesystem::directory_iterator entries(fileURL_.parent_path(), error);
    if (error) return;
    for (const auto& entry : entries) {
        const std::filesystem::path& path = entry.path();
        if (!isSaveTemporary(path.filename().string())) continue;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
}

std::vector<DeviceProfile> DeviceProfileStore::load() {
    std::vector<DeviceProfile> profiles;
    std::vector<std::string> notes;
    queue_.sync([&] { profiles = readFile(notes); });
    report(notes);
    return profiles;
}

std::optional<std::string> DeviceProfileStore::save(const std::vector<DeviceProfile>& profiles) {
    std::vector<std::string> notes;
    std::optional<std::string> failure;
    queue_.sync([&] { failure = writeFile(profiles, notes); });
    report(notes);
    return failure;
}

std::optional<std::string> DeviceProfileStore::upsert(const DeviceProfile& profile) {
    auto profiles = load();
    const auto id = profile.id();
    auto same = std::find_if(profiles.begin(), profiles.end(), [&](const DeviceProfile& p) { return p.id() == id; });
    if (same != profiles.end()) {
        *same = profile;
    } else {
        profiles.push_back(profile);
    }
    return save(profiles);
}

std::optional<std::string> DeviceProfileStore::remove(const std::string& id) {
    auto profiles = load();
    std::erase_if(profiles, [&](const DeviceProfile& p) { return p.id() == id; });
    return save(profiles);
}

std::vector<DeviceProfile> DeviceProfileStore::readFile(std::vector<std::string>& notes) {
    const auto unreadable = [&](const std::string& why) {
        // Once per unreadable file, not on every load until the next save.
        if (!holdsUnreadableFile_) notes.push_back("Profile file " + fileURL_.string() + " could not be read: " + why);
        holdsUnreadableFile_ = true;
        return std::vector<DeviceProfile>{};
    };

    // A file this large is no list of profiles; reading and parsing it would hold the
    // caller (the GUI thread) for seconds.
    const auto contents = readWholeFile(fileURL_, maxFileBytes);
    if (!contents) {
        if (errno == ENOENT) {
            holdsUnreadableFile_ = false;
            return {};
        }
        return unreadable(errno == EFBIG ? "it is larger than 16 MiB" : errnoText(errno));
    }
    // An empty file holds nothing worth keeping.
    if (contents->find_first_not_of(" \t\r\n") == std::string::npos) {
        holdsUnreadableFile_ = false;
        return {};
    }

    nlohmann::json document;
    try {
        document = JsonDocument::parse(*contents);
    } catch (const JsonDocumentError& error) {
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

std::optional<std::string> DeviceProfileStore::writeFile(const std::vector<DeviceProfile>& profiles,
                                                         std::vector<std::string>& notes) {
    std::string bytes;
    try {
        auto document = nlohmann::ordered_json::array();
        for (const auto& profile : profiles) document.push_back(profile.toJSON());
        bytes = document.dump();
    } catch (const nlohmann::json::exception& error) {
        notes.push_back("Profiles not saved: they could not be encoded: " + std::string(error.what()));
        return "the profiles could not be encoded";
    }

    if (holdsUnreadableFile_) {
        if (auto failure = setAsideUnreadableFile(notes)) return failure;
    }

    try {
        AtomicFile::write(fileURL_, bytes);
    } catch (const std::system_error& error) {
        notes.push_back("Profiles not saved: " + std::string(error.what()));
        return error.code().message();
    }
    return std::nullopt;
}

// Copies the file that failed to load to a name of its own beside it, so the save that
// follows cannot lose what it held. Why not when that fails (nothing may be written then).
std::optional<std::string> DeviceProfileStore::setAsideUnreadableFile(std::vector<std::string>& notes) {
    std::error_code error;
    if (!std::filesystem::exists(fileURL_, error) && !error) {
        holdsUnreadableFile_ = false;
        return std::nullopt;
    }
    const auto folder = fileURL_.parent_path();
    const std::string stem = "devices.unreadable-" + localStamp(clock_());
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const auto name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json";
        error.clear();
        if (std::filesystem::copy_file(fileURL_, folder / name, std::filesystem::copy_options::none, error)) {
            holdsUnreadableFile_ = false;
            notes.push_back("Profile file that could not be read was kept as " + (folder / name).string());
            return std::nullopt;
        }
        if (error != std::errc::file_exists) break;
    }
    notes.push_back("Profiles not saved: the unreadable profile file could not be set aside: " + error.message());
    return "the unreadable profile file could not be set aside (" + error.message() + ")";
}

void DeviceProfileStore::report(const std::vector<std::string>& notes) const {
    if (!onDiagnostic) return;
    for (const auto& note : notes) onDiagnostic(note);
}

}  // namespace orvanta
