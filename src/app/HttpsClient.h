#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace orvanta {

// One HTTPS GET at a time, blocking its caller (a background thread, never the main queue).
// Every request starts from a fresh handle: no cookies, credentials or cache carry over,
// nothing is written to disk. Peer and host verification stay on; https is the only
// scheme, redirects included.
class HttpsClient {
public:
    // How a request that got no answer failed.
    enum class Failure {
        hostNotFound,
        cannotConnect,
        timedOut,
        connectionLost,
        secureConnectionFailed,  // the TLS handshake broke down (not a refused certificate)
        other,                   // a refused certificate, an answer too large, a bad location, ...
    };

    struct Options {
        std::string caFile;  // empty: the system's trust store
        // Connecting (TLS included) may take this long, and the answer may stall this long.
        std::chrono::seconds timeout{60};
        std::size_t maxBodyBytes = 64 * 1024;
        std::string accept = "application/json";
        std::string userAgent;
    };

    struct Result {
        std::optional<Failure> failure;  // none: an answer arrived, whatever its status
        std::string errorDescription;
        long statusCode = 0;
        std::string body;
    };

    static Result get(const std::string& url, const Options& options);

    // libcurl's result code in the terms above.
    static Failure classify(int curlCode);
};

}  // namespace orvanta
