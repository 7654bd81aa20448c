#pragma once

#include "persistence/DeviceProfile.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// The list of profiles in devices.json. Every file access runs on the store's own queue
// and the caller waits for it, so reads and writes never overlap. An unreadable file
// (also one larger than maxFileBytes) reads as an empty list; a failed write leaves the
// file as it was and says why. A file that could not be read is set aside before the
// next save replaces it, so the user's profiles are never silently overwritten.
class DeviceProfileStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // A larger devices.json is not read (thousands of profiles fit in far less).
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;

    // Keeps devices.json in the given folder, creating it if need be (a failure shows
    // later as an unreadable or unwritable file), and removes the temporary files of
    // saves that never finished. The clock names set-aside copies.
    explicit DeviceProfileStore(std::filesystem::path folder, Clock clock = {});
    DeviceProfileStore(const DeviceProfileStore&) = delete;
    DeviceProfileStore& operator=(const DeviceProfileStore&) = delete;

    const std::filesystem::path& fileURL() const { return fileURL_; }

    // Blocks until the queue has read the file.
    std::vector<DeviceProfile> load();
    // Blocks until the queue has written the file, atomically. Why the file was left as it
    // was, for the user ("No space left on device"), when the write failed; none when
    // the list is stored.
    std::optional<std::string> save(const std::vector<DeviceProfile>& profiles);
    // Replaces the first profile with the same id in place, else appends; then saves.
    std::optional<std::string> upsert(const DeviceProfile& profile);
    // Drops every profile with that id; then saves.
    std::optional<std::string> remove(const std::string& id);

    // Lines for the diagnostic log (a file that could not be read or written, a copy set
    // aside); called on the caller's thread after the file work.
    std::function<void(const std::string&)> onDiagnostic;

private:
    std::vector<DeviceProfile> readFile(std::vector<std::string>& notes);
    std::optional<std::string> writeFile(const std::vector<DeviceProfile>& profiles, std::vector<std::string>& notes);
    std::optional<std::string> setAsideUnreadableFile(std::vector<std::string>& notes);
    void removeSaveTemporaries() const;
    void report(const std::vector<std::string>& notes) const;

    const std::filesystem::path fileURL_;
    const Clock clock_;
    const SerialQueue queue_{"com.local.rilo.Orvanta.device-store"};
    // Touched on queue_ only: the file on disk failed to read and has not been set aside.
    bool holdsUnreadableFile_ = false;
};

}  // namespace orvanta
