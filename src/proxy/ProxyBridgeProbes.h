#pragma once

#include "network/RemotePairingProbeResult.h"
#include "network/RemotePairingScanReport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvanta {

// The blocking look-ups a bridge makes off the main queue before it opens anything. An
// empty member means the real one (devicectl, the multicast presence query, a sleep of
// this thread, RemotePairingProbe); tests fill in what they drive. Every member is called
// on a global-queue thread and must be safe to call from several at once.
struct ProxyBridgeProbes {
    // The devicectl tunnel state of the Bonjour host; none when devicectl does not know it.
    std::function<std::optional<std::string>(const std::string& host)> tunnelState;
    std::function<bool(const std::string& host, double timeoutSeconds)> isHostPresent;
    std::function<void(double seconds)> sleep;
    std::function<RemotePairingProbeResult(const std::string& host, std::uint16_t port,
                                           std::int64_t wireProtocolVersion, double connectTimeout,
                                           double replyTimeout)>
        probe;
    // RemotePairingProbe::scanForControlChannel with no preferred port and no progress.
    std::function<RemotePairingScanReport(const std::string& host, PortRange range, std::int64_t wireProtocolVersion,
                                          double timeout, int concurrency, std::function<bool()> shouldContinue)>
        scan;
};

}  // namespace orvanta
