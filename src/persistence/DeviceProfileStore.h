#pragma once

#include "persistence/DeviceProfile.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvanta {

// The list of profiles in devices.json. Every file access runs on the store's own queue
// and the caller waits for it, so reads and writes never overlap. The store reports no
// error: an unreadable file reads as an empty list, a failed write leaves the file as it
// was. A file that could not be read is set aside before the next save replaces it, so
// the user's profiles are never silently overwritten.
class DeviceProfileStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Keeps devices.json in the given folder, creating it if need be (a failure shows
    // later as an unreadable or unwritable file). The clock names set-aside copies.
    explicit DeviceProfileStore(std::filesystem::path folder, Clock clock = {});
    DeviceProfileStore(const DeviceProfileStore&) = delete;
    DeviceProfileStore& operator=(const DeviceProfileStore&) = delete;

    const std::filesystem::path& fileURL() const { return fileURL_; }

    // Blocks until the queue has read the file.
    std::vector<DeviceProfile> load();
    // Blocks until the queue has written the file, atomically.
    void save(const std::vector<DeviceProfile>& profiles);
    // Replaces the first profile with the same id in place, else appends.
    void upsert(const DeviceProfile& profile);
    // Drops every profile with that id.
    void remove(const std::string& id);

    // Lines for the diagnostic log (a file that could not be read or written, a copy set
    // aside); called on the caller's thread after the file work.
    std::function<void(const std::string&)> onDiagnostic;

private:
    std::vector<DeviceProfile> readFile(std::vector<std::string>& notes);
    void writeFile(const std::vector<DeviceProfile>& profiles, std::vector<std::string>& notes);
    bool setAsideUnreadableFile(std::vector<std::string>& notes);
    void report(const std::vector<std::string>& notes) const;

    const std::filesystem::path fileURL_;
    const Clock clock_;
    const SerialQueue queue_{"com.local.rilo.Orvanta.device-store"};
    // Touched on queue_ only: the file on disk failed to read and has not been set aside.
    bool holdsUnreadableFile_ = false;
};

}  // namespace orvanta
