#pragma once

#include "persistence/DeviceProfile.h"

#include <string>

namespace orvanta::test {

// A stored profile as the add sheet makes one: the draft with a captured service and a peer.
inline DeviceProfile sampleProfile(const std::string& name, const std::string& host,
                                   const std::string& providerID = "tailscale") {
    DeviceProfile profile = DeviceProfile::draft(name);
    profile.bonjourName = name;
    profile.bonjourHost = host;
    profile.providerID = providerID;
    profile.providerHostName = providerID == "manual" ? "192.168.40.12" : "rilos-iphone";
    profile.providerIP = providerID == "manual" ? "192.168.40.12" : "100.101.102.103";
    profile.remotePairingPort = 49152;
    profile.txtRecord = {{"identifier", "A1B2"}};
    return profile;
}

}  // namespace orvanta::test
