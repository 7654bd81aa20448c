#pragma once

#include "platform/ChangePublisher.h"

#include "app/HttpsClient.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Asks the update endpoint once a day for the latest released version and publishes an
// Update when it is newer than the running one. Lives on the main queue: construct, start,
// read and subscribe there. The request runs on the global queue; its answer is decoded
// and applied on the main queue. Make it with std::make_shared (the poll holds it weakly
// and ends once it is gone). It never downloads anything: an Update only carries links.
class UpdateChecker : public std::enable_shared_from_this<UpdateChecker> {
public:
    struct Update {
        std::string version;
        std::string downloadURL;
        std::string releaseNotesURL;
        bool operator==(const Update&) const = default;
    };

    struct Settings {
        std::string endpoint = defaultEndpoint();
        std::string fallbackEndpoint = defaultFallbackEndpoint();
        std::string caFile;  // empty: the system's trust store
        // Compared with the endpoint's version; "0.0.0" (or empty) never polls.
        std::string runningVersion = currentVersion();
        std::chrono::milliseconds interval = std::chrono::hours(24);
        std::chrono::seconds timeout{60};
    };

    UpdateChecker();
    explicit UpdateChecker(Settings settings);
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Starts the daily poll, the first check at once; later calls do nothing. With a running
    // version of "0.0.0" nothing starts (and every later call tests again).
    void start();

    const std::optional<Update>& available() const { return available_; }
    bool hasCheckedSuccessfully() const { return hasCheckedSuccessfully_; }

    // Called on the main queue after available() or hasCheckedSuccessfully() changed.
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);

    // The version compiled in from the project's version, "0.0.0" when that is empty.
    static std::string currentVersion();
    // "https://" + host + "/api/latest" for the hosts set at build time.
    static std::string defaultEndpoint();
    static std::string defaultFallbackEndpoint();

    // True when the first version is strictly newer than the second.
    static bool isNewer(std::string_view version, std::string_view than);
    // The first three dot-separated numbers, 0 for each missing or unreadable piece.
    static std::array<std::int64_t, 3> components(std::string_view version);
    // Failures after which the fallback endpoint is worth a try.
    static bool isUnreachable(HttpsClient::Failure failure);
    // An absolute https link with a host and no user information; only such links may
    // reach the views, which open them with the system's default handler.
    static bool isAcceptableLink(const std::string& link);
    // The endpoint's answer as an Update, or none when it is not the expected JSON or a link
    // in it is not acceptable.
    static std::optional<Update> decode(const std::string& body);

private:
    void poll();
    void apply(const std::optional<std::string>& body);

    const Settings settings_;
    std::optional<Update> available_;
    bool hasCheckedSuccessfully_ = false;
    bool pollStarted_ = false;
    ChangePublisher changes_;
};

}  // namespace orvanta
