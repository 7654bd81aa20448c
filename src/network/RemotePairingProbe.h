#pragma once

#include "network/RemotePairingProbeResult.h"
#include "network/RemotePairingScanReport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// Tells whether a TCP port of the phone answers the RemotePairing handshake, and scans a
// port range for the one that does. Stateless; every operation blocks its caller (a
// background thread, never the main queue) and folds every failure into its result.
class RemotePairingProbe {
public:
    // Opens one connection, sends one handshake request frame and waits for any reply.
    static RemotePairingProbeResult probe(const std::string& host, std::uint16_t port, std::int64_t wireProtocolVersion,
                                          double connectTimeout, double replyTimeout);

    // Probes every port of the range, `concurrency` at a time on the global queue, until a
    // port answers or shouldContinue() says stop; probes already in flight run to their
    // end and are recorded. `timeout` is both time-outs of every probe. onProgress runs on
    // worker threads. `preferred` is accepted for callers' sake and does not change the order.
    static RemotePairingScanReport scanForControlChannel(const std::string& host,
                                                         std::optional<std::uint16_t> preferred, PortRange range,
                                                         std::int64_t wireProtocolVersion, double timeout,
                                                         int concurrency, std::function<void(std::uint16_t)> onProgress,
                                                         std::function<bool()> shouldContinue);

    // The whole handshake request frame: "RPPairing", the body's length (16-bit big-endian)
    // and the JSON body. None when the body cannot be made or would not fit the length field.
    static std::optional<std::vector<std::uint8_t>> helloMessage(std::int64_t wireProtocolVersion);
    // Six characters from [a-zA-Z0-9], uniform, from the system's random source.
    static std::string makeCorrelationIdentifier();
    // The frame header for a body of the given length.
    static std::vector<std::uint8_t> frameHeader(std::size_t bodyLength);
};

}  // namespace orvanta
