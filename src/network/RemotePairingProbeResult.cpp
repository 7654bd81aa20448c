#include "network/RemotePairingProbeResult.h"

namespace orvanta {

const char* toString(RemotePairingProbeResult result) {
    switch (result) {
        case RemotePairingProbeResult::refused: return "refused";
        case RemotePairingProbeResult::noResponse: return "noResponse";
        case RemotePairingProbeResult::openButSilent: return "openButSilent";
        case RemotePairingProbeResult::speaksRemotePairing: return "speaksRemotePairing";
    }
    return "unknown";
}

}  // namespace orvanta
