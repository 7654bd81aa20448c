#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvanta {

// Makes sure the phone has left the local network before a bridge advertises it: asks
// devicectl for the host's tunnel state, falls back to a multicast presence query, and
// tries again 1.5 seconds later a few times. Blocks its caller (a background thread).
class PresenceGate {
public:
    struct Probes {
        // The devicectl tunnel state of the host; none when devicectl does not know it.
        std::function<std::optional<std::string>(const std::string& host)> tunnelState;
        // Whether the host still answers on the local network within the time-out.
        std::function<bool(const std::string& host, double timeoutSeconds)> isHostPresent;
        // Waits between attempts.
        std::function<void(double seconds)> sleep;
    };

    struct Outcome {
        bool passed = false;
        // The last attempt's detail, e.g. "devicectl tunnelState=connected".
        std::string detail;
    };

    static constexpr double attemptInterval = 1.5;
    static constexpr double presenceTimeout = 1.5;

    static Outcome run(const std::string& bonjourHost, const Probes& probes);
};

}  // namespace orvanta
