#pragma once

namespace orvanta {

// The outcome of one probe of a TCP port, from "nothing there" to "RemotePairing answered".
enum class RemotePairingProbeResult {
    refused,              // actively refused (ECONNREFUSED)
    noResponse,           // no address resolved, or none accepted within the connect time-out
    openButSilent,        // connected, but the frame could not be sent or nothing came back
    speaksRemotePairing,  // connected, sent the frame, and at least one byte came back
};

}  // namespace orvanta
