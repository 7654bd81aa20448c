#include "app/BridgeStatus.h"

#include <ostream>

namespace orvanta {

BridgeStatus BridgeStatus::overall(const std::map<std::string, BridgeStatus>& statusByProfileID) {
    bool anyPairing = false;
    const BridgeStatus* firstError = nullptr;
    for (const auto& [id, status] : statusByProfileID) {
        switch (status.kind()) {
            case Case::on: return on();
            case Case::pairing: anyPairing = true; break;
            case Case::error:
                if (!firstError) firstError = &status;
                break;
            case Case::off: break;
        }
    }
    if (anyPairing) return pairing();
    if (firstError) return *firstError;
    return off();
}

std::string toString(const BridgeStatus& status) {
    switch (status.kind()) {
        case BridgeStatus::Case::off: return "off";
        case BridgeStatus::Case::pairing: return "pairing";
        case BridgeStatus::Case::on: return "on";
        case BridgeStatus::Case::error: return "error(" + status.errorMessage() + ")";
    }
    return "off";
}

std::ostream& operator<<(std::ostream& stream, const BridgeStatus& status) { return stream << toString(status); }

}  // namespace orvanta
