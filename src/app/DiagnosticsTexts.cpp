#include "app/DiagnosticsTexts.h"

#include "platform/WiFiInterface.h"

namespace orvanta {

namespace {

std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += separator;
        text += lines[i];
    }
    return text;
}

std::string providersText(const std::vector<std::string>& names) {
    return names.empty() ? std::string("none") : joined(names, ", ");
}

}  // namespace

std::string DiagnosticsTexts::statusWord(const std::optional<BridgeStatus>& status) {
    return status ? toString(*status) : std::string("nil");
}

std::string DiagnosticsTexts::localIPLine() const {
    return "Local IP (" + WiFiInterface::label(interfaceName) + "): " + address.value_or("none");
}

std::string DiagnosticsTexts::header() const {
    std::vector<std::string> lines{
        "Orvanta diagnostics",
        "Exported: " + exportedAt,
        "App version: " + version,
        operatingSystemLabel + ": " + operatingSystem,
        "Computer name: " + computerName,
        localIPLine(),
        "Installed providers: " + providersText(installedProviderNames),
        "Profiles (" + std::to_string(devices.size()) + "):",
    };
    for (const Device& device : devices) {
        const DeviceProfile& profile = device.profile;
        lines.push_back("  - \"" + profile.displayName + "\" provider=" + profile.providerDisplayName() +
                        " ip=" + profile.providerIP + " port=" + std::to_string(profile.remotePairingPort) +
                        " bridgeEnabled=" + (profile.bridgeEnabled.value_or(false) ? "true" : "false") +
                        " status=" + statusWord(device.status));
    }
    lines.push_back("--- log ---");
    return joined(lines, "\n");
}

std::string DiagnosticsTexts::supportEmailBody() const {
    std::vector<std::string> lines{
        "Hi Orvanta Support,",
        "",
        "Please find my diagnostic logs attached as a zip.",
        "",
        "\u2014\u2014\u2014 System \u2014\u2014\u2014",
        "App version: " + version,
        operatingSystemLabel + ": " + operatingSystem,
        "Computer name: " + computerName,
        localIPLine(),
        "Installed providers: " + providersText(installedProviderNames),
        "",
        "\u2014\u2014\u2014 Devices \u2014\u2014\u2014",
    };
    if (devices.empty()) lines.emplace_back("none");
    for (const Device& device : devices) {
        const DeviceProfile& profile = device.profile;
        lines.push_back("  \u2022 " + profile.displayName + " (" + profile.providerDisplayName() + ", " +
                        profile.providerIP + ") \u2014 " + statusWord(device.status));
    }
    lines.insert(lines.end(), {
                                  "",
                                  "\u2014\u2014\u2014 Issue \u2014\u2014\u2014",
                                  "(Please describe what went wrong and what you expected to happen.)",
                                  "",
                                  "",
                                  "",
                                  "Thanks",
                              });
    return joined(lines, "\n");
}

}  // namespace orvanta
