#pragma once

#include "app/BridgeStatus.h"
#include "persistence/DeviceProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// The two texts sent with diagnostics: the header that opens the archived log and the
// prefilled support mail. Built from facts gathered at the moment of sending.
struct DiagnosticsTexts {
    struct Device {
        DeviceProfile profile;
        std::optional<BridgeStatus> status;  // none: the profile has no status entry ("nil")
    };

    std::string exportedAt;  // AppLogStore::timestampForHeader of the current moment
    std::string version;
    std::string operatingSystemLabel;  // "OS" here
    std::string operatingSystem;
    std::string computerName;                  // the platform's fallback already applied
    std::optional<std::string> interfaceName;  // the Wi-Fi interface in use; none while none qualifies
    std::optional<std::string> address;        // its IPv4 address
    std::vector<std::string> installedProviderNames;
    std::vector<Device> devices;  // in profile order

    // Lines joined by single line feeds, none after the last.
    std::string header() const;
    std::string supportEmailBody() const;

    static std::string statusWord(const std::optional<BridgeStatus>& status);

private:
    std::string localIPLine() const;  // "Local IP (wlp2s0): 192.0.2.10"
};

}  // namespace orvanta
