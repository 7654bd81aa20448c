#include "proxy/ProxyBridgeState.h"

namespace orvanta {

std::string toString(const ProxyBridgeState& state) {
    switch (state.kind()) {
        case ProxyBridgeState::Case::idle: return "idle";
        case ProxyBridgeState::Case::pairing: return "pairing";
        case ProxyBridgeState::Case::active: return "active";
        case ProxyBridgeState::Case::error: return "error(" + state.errorText() + ")";
    }
    return "unknown";
}

}  // namespace orvanta
