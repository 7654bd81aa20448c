#pragma once

#include "platform/ChangePublisher.h"

#include "platform/DesktopServices.h"
#include "platform/SerialQueue.h"
#include "platform/ToolPaths.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orvanta {

// The two-level log. User lines are short sentences for the user, kept in memory only
// (newest 200) and published. Diagnostic lines are stamped lines for support: the newest
// 5000 in memory, each also appended to diagnostics.log (cut back past 2 MiB, reloaded at
// start). Every user line is also written as a diagnostic line.
//
// Lines are logged and read on the main queue; file writes run on the store's own queue
// in logging order and never block the caller. Make it with std::make_shared.
class AppLogStore : public std::enable_shared_from_this<AppLogStore> {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        // Where diagnostics.log lives (created if missing); the application's folder when empty.
        std::filesystem::path folder;
        // The system clock when empty.
        Clock clock;
        // The composer, file viewer and link handler used to send diagnostics.
        std::shared_ptr<DesktopServices> desktop;
        // Packs the diagnostics archive.
        std::string zipTool = ToolPaths{}.zip;
        // Where the diagnostics archive is made; the system's temporary folder when empty.
        std::filesystem::path temporaryFolder;
        // The only recipient of diagnostics mail; the build's setting when empty. Must be
        // a bare address (throws std::invalid_argument otherwise).
        std::string supportMailbox;
    };

    static constexpr std::size_t maxUserLines = 200;
    static constexpr std::size_t maxDiagnosticLines = 5000;
    static constexpr std::uintmax_t maxFileBytes = 2'097'152;

    // Reloads diagnostics.log into diagnosticLines(), reading it on the calling thread.
    explicit AppLogStore(Options options);
    AppLogStore(const AppLogStore&) = delete;
    AppLogStore& operator=(const AppLogStore&) = delete;
    // Waits for the lines still queued for the file.
    ~AppLogStore();

    void user(const std::string& message);
    void diagnostic(const std::string& message);

    const std::deque<std::string>& userLines() const { return userLines_; }
    void setUserLines(std::deque<std::string> lines);
    void clearUserLines() { setUserLines({}); }
    const std::deque<std::string>& diagnosticLines() const { return diagnosticLines_; }
    const std::filesystem::path& fileURL() const { return fileURL_; }

    // Calls `onChange` on the main queue after each change of userLines().
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);

    // Blocks until every line logged so far is in the file (or given up on).
    void waitForFileWrites() const;

    // Packs the header and the diagnostic lines into a zip in a private temporary folder
    // and offers it in a prefilled mail to support, or shows it in the file viewer.
    // Nothing when the composer opened with the archive attached, else a text for the
    // user. Blocks while it writes the file and the zip tool runs.
    std::optional<std::string> sendToSupport(const std::string& header, const std::string& emailBody);

    // "yyyy-MM-dd HH:mm:ss" in local time, for the diagnostics header.
    static std::string timestampForHeader(std::chrono::system_clock::time_point date);
    // "yyyy-MM-dd HH:mm:ss.SSS" in local time: the stamp of a diagnostic line.
    static std::string timestamp(std::chrono::system_clock::time_point date);
    // The support mailbox this build was configured with.
    static std::string defaultSupportMailbox();

private:
    static void zip(const std::string& tool, const std::filesystem::path& file, const std::filesystem::path& archive);
    void publishChange();

    const Options options_;
    const std::filesystem::path fileURL_;
    std::deque<std::string> userLines_;
    std::deque<std::string> diagnosticLines_;
    ChangePublisher changes_;
    // Touched on fileQueue_ only: the last append failed, maybe part-way through its line.
    const std::shared_ptr<bool> lastAppendFailed_ = std::make_shared<bool>(false);
    const SerialQueue fileQueue_{"app.orvanta.diagnostic-log"};
};

}  // namespace orvanta
