#include "persistence/DeviceProfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvanta {
namespace {

using nlohmann::json;

// A current-form profile object; cases patch it.
json baseObject() {
    return json::parse(R"({
        "displayName": "Work iPhone", "bonjourName": "A1B2C3D4", "bonjourHost": "Work-iPhone.local",
        "serviceType": "_remotepairing._tcp", "remotePairingPort": 49152,
        "tunnelPortRangeStart": 55000, "tunnelPortRangeEnd": 58000,
        "providerID": "netbird", "providerHostName": "work.netbird.cloud", "providerIP": "100.90.1.2",
        "txtRecord": {"identifier": "A1B2C3D4", "flags": "0"}, "bridgeEnabled": true})");
}

TEST(DeviceProfileTest, DraftStartsWithTheDefaultsAndEncodesAStoredFalse) {
    const auto draft = DeviceProfile::draft("Phone");
    EXPECT_EQ(draft.displayName, "Phone");
    EXPECT_EQ(draft.serviceType, "_remotepairing._tcp");
    EXPECT_EQ(draft.remotePairingPort, 0);
    EXPECT_EQ(draft.tunnelPortRangeStart, 55000);
    EXPECT_EQ(draft.tunnelPortRangeEnd, 58000);
    EXPECT_EQ(draft.providerID, std::nullopt);
    EXPECT_EQ(draft.bridgeEnabled, std::optional<bool>(false));
    EXPECT_TRUE(draft.bonjourName.empty() && draft.bonjourHost.empty() && draft.providerHostName.empty() &&
                draft.providerIP.empty() && draft.txtRecord.empty());

    const auto encoded = draft.toJSON();
    EXPECT_EQ(encoded.at("bridgeEnabled"), false);
    EXPECT_FALSE(encoded.contains("providerID"));
    EXPECT_FALSE(encoded.contains("tailscaleHostName"));
    EXPECT_FALSE(encoded.contains("tailscaleIP"));
    EXPECT_EQ(encoded.at("providerHostName"), "");
}

TEST(DeviceProfileTest, IdJoinsHostAndProvider) {
    auto profile = DeviceProfile::draft("Phone");
    profile.bonjourHost = "Phone.local";
    EXPECT_EQ(profile.id(), "Phone.local#");
    profile.providerID = "zerotier";
    EXPECT_EQ(profile.id(), "Phone.local#zerotier");
}

TEST(DeviceProfileTest, ProviderDisplayNameFallsBackToTailscale) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "Tailscale"}, {"tailscale", "Tailscale"}, {"zerotier", "ZeroTier"},
        {"netbird", "Netbird"},      {"manual", "Manual IP"},    {"someday", "Tailscale"},
    };
    for (const auto& [provider, shown] : cases) {
        SCOPED_TRACE(provider.value_or("(none)"));
        auto profile = DeviceProfile::draft("Phone");
        profile.providerID = provider;
        EXPECT_EQ(profile.providerDisplayName(), shown);
    }
}

TEST(DeviceProfileTest, EqualityComparesEveryFieldAndTellsAbsentFromFalse) {
    const auto a = DeviceProfile::fromJSON(baseObject());
    auto b = a;
    EXPECT_EQ(a, b);
    b.bridgeEnabled.reset();
    auto c = b;
    c.bridgeEnabled = false;
    EXPECT_NE(b, c);
    c = a;
    c.txtRecord["flags"] = "1";
    EXPECT_NE(a, c);
}

TEST(DeviceProfileTest, RoundTripsThroughItsJSONObject) {
    const auto profile = DeviceProfile::fromJSON(baseObject());
    EXPECT_EQ(profile.remotePairingPort, 49152);
    EXPECT_EQ(profile.providerID, std::optional<std::string>("netbird"));
    EXPECT_EQ(profile.txtRecord.at("identifier"), "A1B2C3D4");
    EXPECT_EQ(DeviceProfile::fromJSON(json::parse(profile.toJSON().dump())), profile);
    // Compact, keys in field order.
    EXPECT_EQ(profile.toJSON().dump().find('\n'), std::string::npos);
    EXPECT_EQ(profile.toJSON().begin().key(), "displayName");
}

struct OptionalKeysCase {
    const char* name;
    json patch;  // merged over the base object; null values remove a key first when marked
    std::vector<std::string> removed;
    std::optional<std::string> providerID;
    std::string providerHostName;
    std::string providerIP;
    std::optional<bool> bridgeEnabled;
};

TEST(DeviceProfileTest, OptionalKeysAndOlderProfiles) {
    const OptionalKeysCase cases[] = {
        {"older form reads as Tailscale from its own keys",
         json{{"tailscaleHostName", "work-iphone"}, {"tailscaleIP", "100.64.0.1"}},
         {"providerID"},
         "tailscale",
         "work-iphone",
         "100.64.0.1",
         true},
        {"null provider is the older form too; providerHostName/IP are not read for it",
         json{{"providerID", nullptr}, {"tailscaleIP", "100.64.0.1"}},
         {},
         "tailscale",
         "",
         "100.64.0.1",
         true},
        {"older form with null or missing tailscale keys",
         json{{"tailscaleHostName", nullptr}},
         {"providerID"},
         "tailscale",
         "",
         "",
         true},
        {"with a provider the older keys are ignored",
         json{{"tailscaleHostName", "stale"}, {"tailscaleIP", "100.64.0.9"}},
         {},
         "netbird",
         "work.netbird.cloud",
         "100.90.1.2",
         true},
        {"null or absent host name and address read as empty",
         json{{"providerHostName", nullptr}},
         {"providerIP"},
         "netbird",
         "",
         "",
         true},
        {"null bridgeEnabled is no value",
         json{{"bridgeEnabled", nullptr}},
         {},
         "netbird",
         "work.netbird.cloud",
         "100.90.1.2",
         std::nullopt},
        {"absent bridgeEnabled is no value; unknown keys ignored",
         json{{"colour", 3}},
         {"bridgeEnabled"},
         "netbird",
         "work.netbird.cloud",
         "100.90.1.2",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = baseObject();
        for (const auto& key : c.removed) object.erase(key);
        for (const auto& [key, value] : c.patch.items()) object[key] = value;
        const auto profile = DeviceProfile::fromJSON(object);
        EXPECT_EQ(profile.providerID, c.providerID);
        EXPECT_EQ(profile.providerHostName, c.providerHostName);
        EXPECT_EQ(profile.providerIP, c.providerIP);
        EXPECT_EQ(profile.bridgeEnabled, c.bridgeEnabled);
    }
}

TEST(DeviceProfileTest, MissingOrMistypedValuesFailTheProfile) {
    const std::pair<const char*, json> patches[] = {
        {"remotePairingPort", 65536},
        {"remotePairingPort", -1},
        {"tunnelPortRangeEnd", 1.5},
        {"tunnelPortRangeStart", "80"},
        {"displayName", 7},
        {"serviceType", nullptr},
        {"txtRecord", json::array()},
        {"txtRecord", {{"flags", 0}}},
        {"providerID", 5},
        {"bridgeEnabled", "yes"},
        {"providerIP", false},
    };
    for (const auto& [key, value] : patches) {
        SCOPED_TRACE(std::string(key) + " = " + value.dump());
        auto object = baseObject();
        object[key] = value;
        EXPECT_THROW(DeviceProfile::fromJSON(object), DeviceProfileDecodingError);
    }
    for (const char* key : {"displayName", "bonjourName", "bonjourHost", "serviceType", "remotePairingPort",
                            "tunnelPortRangeStart", "tunnelPortRangeEnd", "txtRecord"}) {
        SCOPED_TRACE(std::string("without ") + key);
        auto object = baseObject();
        object.erase(key);
        EXPECT_THROW(DeviceProfile::fromJSON(object), DeviceProfileDecodingError);
    }
    EXPECT_THROW(DeviceProfile::fromJSON(json::array()), DeviceProfileDecodingError);
    auto edges = baseObject();
    edges["remotePairingPort"] = 65535;
    edges["tunnelPortRangeStart"] = 0;
    EXPECT_EQ(DeviceProfile::fromJSON(edges).remotePairingPort, 65535);
}

}  // namespace
}  // namespace orvanta
