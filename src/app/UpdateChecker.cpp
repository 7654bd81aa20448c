#include "app/UpdateChecker.h"

#include "platform/BuildInfo.h"
#include "platform/GlobalQueue.h"
#include "platform/JsonDocument.h"
#include "platform/MainQueue.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <utility>
#include <vector>

#ifndef ORVANTA_UPDATE_HOST
#error "ORVANTA_UPDATE_HOST is set by src/app/CMakeLists.txt"
#endif
#ifndef ORVANTA_UPDATE_FALLBACK_HOST
#error "ORVANTA_UPDATE_FALLBACK_HOST is set by src/app/CMakeLists.txt"
#endif

namespace orvanta {
namespace {

constexpr std::string_view kZeroVersion = "0.0.0";

// A piece of a version: an optional sign and decimal digits only, within 64 bits.
std::int64_t versionPiece(std::string_view piece) {
    std::string_view digits = piece;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
    }
    // from_chars takes a minus sign but no plus sign.
    std::string_view number = piece.front() == '+' ? digits : piece;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return value;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

UpdateChecker::UpdateChecker() : UpdateChecker(Settings{}) {}

UpdateChecker::UpdateChecker(Settings settings)
    : settings_([&] {
          if (settings.runningVersion.empty()) settings.runningVersion = std::string(kZeroVersion);
          return std::move(settings);
      }()) {}

std::string UpdateChecker::currentVersion() {
    const std::string version = buildinfo::version;
    return version.empty() ? std::string(kZeroVersion) : version;
}

std::string UpdateChecker::defaultEndpoint() { return std::string("https://") + ORVANTA_UPDATE_HOST + "/api/latest"; }

std::string UpdateChecker::defaultFallbackEndpoint() {
    return std::string("https://") + ORVANTA_UPDATE_FALLBACK_HOST + "/api/latest";
}

void UpdateChecker::start() {
    if (pollStarted_) return;
    if (settings_.runningVersion == kZeroVersion) return;
    pollStarted_ = true;
    poll();
}

Subscription UpdateChecker::subscribe(std::function<void()> onChange) {
    return changes_.subscribe(std::move(onChange));
}

// One check, then the next one an interval after its answer was applied. The worker holds
// the checker weakly: once it is gone, the answer is dropped and the poll ends.
void UpdateChecker::poll() {
    HttpsClient::Options options;
    options.caFile = settings_.caFile;
    options.timeout = settings_.timeout;
    options.userAgent = "Orvanta/" + currentVersion();
    GlobalQueue::userInitiated().async([weak = weak_from_this(), endpoint = settings_.endpoint,
                                        fallback = settings_.fallbackEndpoint, options = std::move(options)] {
        std::optional<std::string> body;
        try {
            auto result = HttpsClient::get(endpoint, options);
            // The fallback once, and only when the primary could not be reached at all.
            if (result.failure && endpoint != fallback && isUnreachable(*result.failure))
                result = HttpsClient::get(fallback, options);
            if (!result.failure) body = std::move(result.body);
        } catch (...) {
            // A failed check changes nothing; the next one comes a day later.
        }
        MainQueue::post([weak, body = std::move(body)] {
            auto self = weak.lock();
            if (!self) return;
            self->apply(body);
            MainQueue::postAfter(self->settings_.interval, [weak] {
                if (auto checker = weak.lock()) checker->poll();
            });
        });
    });
}

void UpdateChecker::apply(const std::optional<std::string>& body) {
    if (!body) return;
    const auto latest = decode(*body);
    if (!latest) return;
    std::optional<Update> offered;
    if (isNewer(latest->version, settings_.runningVersion)) offered = latest;
    if (hasCheckedSuccessfully_ && offered == available_) return;
    hasCheckedSuccessfully_ = true;
    available_ = std::move(offered);
    changes_.notify();
}

// Versions, failures and answers.

std::array<std::int64_t, 3> UpdateChecker::components(std::string_view version) {
    std::array<std::int64_t, 3> numbers{0, 0, 0};
    std::size_t filled = 0;
    while (!version.empty() && filled < numbers.size()) {
        const auto dot = version.find('.');
        const auto piece = version.substr(0, dot);
        if (!piece.empty()) numbers[filled++] = versionPiece(piece);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

bool UpdateChecker::isNewer(std::string_view version, std::string_view than) {
    const auto a = components(version);
    const auto b = components(than);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return false;
}

bool UpdateChecker::isUnreachable(HttpsClient::Failure failure) {
    switch (failure) {
        case HttpsClient::Failure::hostNotFound:
        case HttpsClient::Failure::cannotConnect:
        case HttpsClient::Failure::timedOut:
        case HttpsClient::Failure::connectionLost:
        case HttpsClient::Failure::secureConnectionFailed: return true;
        case HttpsClient::Failure::other: return false;
    }
    return false;
}

bool UpdateChecker::isAcceptableLink(const std::string& link) {
    constexpr std::string_view scheme = "https://";
    if (!startsWithIgnoringCase(link, scheme)) return false;
    // The authority as written: libcurl alone would read "https:///x" as the host "x".
    const std::string_view rest = std::string_view(link).substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;

    CURLU* url = curl_url();
    if (!url) return false;
    bool acceptable = false;
    if (curl_url_set(url, CURLUPART_URL, link.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        char* user = nullptr;
        const bool hasHost = curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
        const bool hasUser = curl_url_get(url, CURLUPART_USER, &user, 0) == CURLUE_OK;
        acceptable = hasHost && !hasUser;
        curl_free(host);
        curl_free(user);
    }
    curl_url_cleanup(url);
    return acceptable;
}

// The answer, for example:
//   {"version":"1.4.0","download_url":"https://…/Orvanta-1.4.0.dmg","release_notes_url":"https://…/1.4.0"}
// Other members are ignored.
std::optional<UpdateChecker::Update> UpdateChecker::decode(const std::string& body) {
    nlohmann::json json;
    try {
        json = JsonDocument::parse(body);
    } catch (const JsonDocumentError&) {
        return std::nullopt;
    }
    if (!json.is_object()) return std::nullopt;
    const auto member = [&json](const char* name) -> const std::string* {
        const auto found = json.find(name);
        if (found == json.end() || !found->is_string()) return nullptr;
        return found->get_ptr<const std::string*>();
    };
    const auto* version = member("version");
    const auto* downloadURL = member("download_url");
    const auto* releaseNotesURL = member("release_notes_url");
    if (!version || !downloadURL || !releaseNotesURL) return std::nullopt;
    if (!isAcceptableLink(*downloadURL) || !isAcceptableLink(*releaseNotesURL)) return std::nullopt;
    return Update{*version, *downloadURL, *releaseNotesURL};
}

}  // namespace orvanta
