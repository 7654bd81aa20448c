#include "persistence/DeviceProfile.h"

#include "meshvpn/MeshVPNProviderRegistry.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace orvanta {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& key, const std::string& fault) {
    throw DeviceProfileDecodingError("\"" + key + "\" " + fault);
}

const json& required(const json& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end()) fail(key, "is missing");
    return *found;
}

std::string requiredString(const json& object, const std::string& key) {
    const json& value = required(object, key);
    if (!value.is_string()) fail(key, "is not a string");
    return value.get<std::string>();
}

// A whole number that fits a port; no wrapping, no fractions.
std::uint16_t requiredPort(const json& object, const std::string& key) {
    const json& value = required(object, key);
    constexpr auto max = std::numeric_limits<std::uint16_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= max) return static_cast<std::uint16_t>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0 && number <= max) return static_cast<std::uint16_t>(number);
    } else {
        fail(key, "is not a whole number");
    }
    fail(key, "is outside 0-65535: " + value.dump());
}

// Absent and null both read as no value.
const json* optionalValue(const json& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::optional<std::string> optionalString(const json& object, const std::string& key) {
    const json* value = optionalValue(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail(key, "is not a string");
    return value->get<std::string>();
}

}  // namespace

std::string DeviceProfile::id() const { return bonjourHost + "#" + providerID.value_or(""); }

std::string DeviceProfile::providerDisplayName() const {
    if (providerID == "manual") return "Manual IP";
    if (providerID) {
        if (const auto type = MeshVPNProviderRegistry::provider(*providerID)) return std::string(type->displayName);
    }
    // Profiles from before providers existed, and providers this build does not know.
    return "Tailscale";
}

DeviceProfile DeviceProfile::draft(std::string displayName) {
    DeviceProfile profile;
    profile.displayName = std::move(displayName);
    profile.serviceType = "_remotepairing._tcp";
    profile.remotePairingPort = 0;
    profile.tunnelPortRangeStart = 55000;
    profile.tunnelPortRangeEnd = 58000;
    profile.bridgeEnabled = false;
    return profile;
}

nlohmann::ordered_json DeviceProfile::toJSON() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["displayName"] = displayName;
    object["bonjourName"] = bonjourName;
    object["bonjourHost"] = bonjourHost;
    object["serviceType"] = serviceType;
    object["remotePairingPort"] = remotePairingPort;
    object["tunnelPortRangeStart"] = tunnelPortRangeStart;
    object["tunnelPortRangeEnd"] = tunnelPortRangeEnd;
    if (providerID) object["providerID"] = *providerID;
    object["providerHostName"] = providerHostName;
    object["providerIP"] = providerIP;
    object["txtRecord"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : txtRecord) object["txtRecord"][key] = value;
    if (bridgeEnabled) object["bridgeEnabled"] = *bridgeEnabled;
    return object;
}

DeviceProfile DeviceProfile::fromJSON(const json& object) {
    if (!object.is_object()) throw DeviceProfileDecodingError("a profile is not a JSON object");
    DeviceProfile profile;
    profile.displayName = requiredString(object, "displayName");
    profile.bonjourName = requiredString(object, "bonjourName");
    profile.bonjourHost = requiredString(object, "bonjourHost");
    profile.serviceType = requiredString(object, "serviceType");
    profile.remotePairingPort = requiredPort(object, "remotePairingPort");
    profile.tunnelPortRangeStart = requiredPort(object, "tunnelPortRangeStart");
    profile.tunnelPortRangeEnd = requiredPort(object, "tunnelPortRangeEnd");

    const json& txt = required(object, "txtRecord");
    if (!txt.is_object()) fail("txtRecord", "is not an object");
    for (const auto& [key, value] : txt.items()) {
        if (!value.is_string()) fail("txtRecord", "holds a value that is not a string under \"" + key + "\"");
        profile.txtRecord.emplace(key, value.get<std::string>());
    }

    if (const json* enabled = optionalValue(object, "bridgeEnabled")) {
        if (!enabled->is_boolean()) fail("bridgeEnabled", "is not a Boolean");
        profile.bridgeEnabled = enabled->get<bool>();
    }

    profile.providerID = optionalString(object, "providerID");
    if (profile.providerID) {
        profile.providerHostName = optionalString(object, "providerHostName").value_or("");
        profile.providerIP = optionalString(object, "providerIP").value_or("");
    } else {
        // Written before other providers existed: the peer was always a Tailscale one.
        profile.providerID = "tailscale";
        profile.providerHostName = optionalString(object, "tailscaleHostName").value_or("");
        profile.providerIP = optionalString(object, "tailscaleIP").value_or("");
    }
    return profile;
}

}  // namespace orvanta
