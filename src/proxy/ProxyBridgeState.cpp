#include "proxy/ProxyBridgeState.h"

#include <ostream>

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

std::ostream& operator<<(std::ostream& stream, const ProxyBridgeState& state) { return stream << toString(state); }

}  // namespace orvanta
