#include "proxy/PresenceGate.h"

namespace orvanta {

PresenceGate::Outcome PresenceGate::run(const std::string& bonjourHost, const Probes& probes) {
    // One counter for every kind of answer: answers that change between attempts are
    // judged against how many attempts were already made.
    int attempts = 0;
    for (;;) {
        std::string detail;
        bool again = false;
        if (const auto tunnelState = probes.tunnelState(bonjourHost)) {
            detail = "devicectl tunnelState=" + *tunnelState;
            if (*tunnelState == "unavailable") return {true, detail};
            again = *tunnelState == "connecting" ? attempts < 9 : attempts < 3;
        } else {
            const bool present = probes.isHostPresent(bonjourHost, presenceTimeout);
            detail = std::string("devicectl doesn't know this host, link probe=") + (present ? "true" : "false");
            if (!present) return {true, detail};
            again = attempts < 3;
        }
        if (!again) {
            // A tunnel that keeps connecting is taken as a phone that is reachable only remotely.
            return {detail.ends_with("tunnelState=connecting"), detail};
        }
        ++attempts;
        probes.sleep(attemptInterval);
    }
}

}  // namespace orvanta
