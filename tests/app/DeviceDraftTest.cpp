#include "app/DeviceDraft.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvanta {
namespace {

using Kind = DeviceDraft::SaveOutcome::Kind;

CapturedBonjourService service(const std::string& host, std::optional<std::uint16_t> port = 49152,
                               std::optional<std::string> deviceName = std::nullopt) {
    CapturedBonjourService result;
    result.name = "Instance " + host;
    result.serviceType = "_remotepairing._tcp";
    result.domain = "local";
    result.host = host;
    result.port = port;
    result.txt = {{"identifier", "ID-" + host}};
    result.resolvedDeviceName = std::move(deviceName);
    return result;
}

DeviceProfile stored(const std::string& name, const std::string& host, std::optional<std::string> providerID,
                     const std::string& peer = "phone", const std::string& address = "100.64.0.1") {
    DeviceProfile profile = DeviceProfile::draft(name);
    profile.bonjourName = "Stored " + host;
    profile.bonjourHost = host;
    profile.remotePairingPort = 1111;
    profile.providerID = std::move(providerID);
    profile.providerHostName = peer;
    profile.providerIP = address;
    return profile;
}

const DeviceDraft::DeviceLists lists = {
    {"tailscale", {{"phone", {"100.64.0.7", "fd7a::7"}, true}, {"bare", {}, false}}},
    {"netbird", {{"nb-phone", {"100.90.0.2"}, true}}},
};

TEST(DeviceDraftTest, EditingStartsFromTheProfileWithATypedOrAPickedConnector) {
    struct Case {
        const char* name;
        std::optional<std::string> providerID;
        std::optional<std::string> host;
        std::string address;
    };
    const Case cases[] = {
        {"manual: typed", "manual", std::nullopt, "100.64.0.1"},
        {"zerotier lists no devices: typed", "zerotier", std::nullopt, "100.64.0.1"},
        {"tailscale: picked", "tailscale", "phone", ""},
        {"no provider: picked", std::nullopt, "phone", ""},
        {"an unknown id: picked", "wireguard", "phone", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceDraft draft(stored("Desk", "desk.local", c.providerID));
        EXPECT_TRUE(draft.isEditing());
        EXPECT_EQ(draft.selectedServiceID(), "desk.local");
        EXPECT_EQ(draft.selectedProviderID(), c.providerID);
        EXPECT_EQ(draft.selectedProviderHost(), c.host);
        EXPECT_EQ(draft.manualIPText(), c.address);
        EXPECT_EQ(draft.displayName(), "Desk");
    }
    const DeviceDraft adding;
    EXPECT_FALSE(adding.isEditing());
    EXPECT_EQ(adding.selectedServiceID(), std::nullopt);
    EXPECT_EQ(adding.selectedProviderID(), std::nullopt);
    EXPECT_EQ(adding.displayName(), "");
}

TEST(DeviceDraftTest, CanSaveInBothModes) {
    struct Case {
        const char* name;
        bool editing;
        std::optional<std::string> service, providerID, host;
        std::string address, displayName;
        bool canSave;
    };
    const Case cases[] = {
        {"add: everything", false, "iphone.local", "tailscale", "phone", "", "Phone", true},
        {"add: no service", false, std::nullopt, "tailscale", "phone", "", "Phone", false},
        {"add: no name", false, "iphone.local", "tailscale", "phone", "", "", false},
        {"add: a name of spaces passes untrimmed", false, "iphone.local", "tailscale", "phone", "", "   ", true},
        {"add: no peer", false, "iphone.local", "tailscale", std::nullopt, "", "Phone", false},
        {"add: no connector", false, "iphone.local", std::nullopt, std::nullopt, "", "Phone", false},
        {"add: manual address", false, "iphone.local", "manual", std::nullopt, " 10.0.0.9 ", "Phone", true},
        {"add: manual blanks", false, "iphone.local", "manual", std::nullopt, " \t ", "Phone", false},
        {"add: a line break is no blank", false, "iphone.local", "manual", std::nullopt, "\n", "Phone", true},
        {"add: zerotier address", false, "iphone.local", "zerotier", std::nullopt, "10.147.0.2", "Phone", true},
        {"edit: a name is enough", true, std::nullopt, std::nullopt, std::nullopt, "", "Phone", true},
        {"edit: a name of spaces", true, "iphone.local", "tailscale", "phone", "", "  \t", false},
        {"edit: a name of line breaks and no-break spaces", true, std::nullopt, std::nullopt, std::nullopt, "",
         "\n\u00A0\u2028", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceDraft draft(c.editing ? std::optional(stored("Stored", "other.local", std::nullopt)) : std::nullopt);
        draft.chooseService(c.service, {});
        if (c.providerID == "manual")
            draft.chooseManual();
        else if (c.providerID)
            draft.chooseProvider(*c.providerID, *c.providerID != "zerotier", lists);
        draft.choosePeer(c.host);
        draft.setManualIPText(c.address);
        draft.setDisplayName(c.displayName);
        EXPECT_EQ(draft.canSave(), c.canSave);
    }
}

TEST(DeviceDraftTest, ChoosingAServiceNamesTheDeviceOnlyWhileTheNameIsEmpty) {
    const std::vector<CapturedBonjourService> services = {service("a.local", 1, "Rilo's iPhone"),
                                                          service("b.local", 2)};
    DeviceDraft draft;
    draft.chooseService("b.local", services);
    EXPECT_EQ(draft.displayName(), "b.local");  // no device name: the host
    draft.chooseService("a.local", services);
    EXPECT_EQ(draft.displayName(), "b.local");  // a name already there stays
    draft.setDisplayName("");
    draft.chooseService("a.local", services);
    EXPECT_EQ(draft.displayName(), "Rilo's iPhone");
    draft.setDisplayName("");
    draft.chooseService("gone.local", services);  // chosen, but no service to name it after
    EXPECT_EQ(draft.selectedServiceID(), "gone.local");
    EXPECT_EQ(draft.displayName(), "");
}

TEST(DeviceDraftTest, AProviderTileAsksForAListingOnlyWhenItListsDevicesAndHasNone) {
    const DeviceDraft::DeviceLists some = {{"tailscale", {{"phone", {"100.64.0.7"}, true}}}, {"netbird", {}}};
    struct Case {
        const char* name;
        std::string id;
        bool lists;
        bool asks;
    };
    const Case cases[] = {
        {"a non-empty list", "tailscale", true, false},
        {"an empty list", "netbird", true, true},
        {"no list", "other", true, true},
        {"a provider that lists nothing", "zerotier", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceDraft draft;
        draft.choosePeer("phone");
        draft.setManualIPText("10.0.0.1");
        EXPECT_EQ(draft.chooseProvider(c.id, c.lists, some), c.asks);
        EXPECT_EQ(draft.selectedProviderID(), c.id);
        EXPECT_EQ(draft.selectedProviderHost(), std::nullopt);  // the peer is chosen anew
        EXPECT_EQ(draft.manualIPText(), "10.0.0.1");            // the typed address survives
    }
    DeviceDraft draft;
    draft.choosePeer("phone");
    draft.chooseManual();
    EXPECT_EQ(draft.selectedProviderID(), "manual");
    EXPECT_EQ(draft.selectedProviderHost(), std::nullopt);
}

TEST(DeviceDraftTest, TheTypedConnectorRuleAndItsName) {
    struct Case {
        std::optional<std::string> id;
        bool typed;
        std::string name;
    };
    const Case cases[] = {
        {std::nullopt, false, "Manual IP"}, {"manual", true, "Manual IP"}, {"zerotier", true, "ZeroTier"},
        {"tailscale", false, "Tailscale"},  {"netbird", false, "Netbird"}, {"unknown", false, "Manual IP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value_or("none"));
        EXPECT_EQ(DeviceDraft::isTypedConnector(c.id), c.typed);
        DeviceDraft draft;
        if (c.id) draft.chooseProvider(*c.id, false, {});
        EXPECT_EQ(draft.isManualEntryMode(), c.typed);
        if (c.typed) {
            EXPECT_EQ(draft.typedConnectorName(), c.name);
        }
    }
}

TEST(DeviceDraftTest, DiscoveryRowsPutAnEditedPhoneNotCapturedFirst) {
    const std::vector<CapturedBonjourService> services = {service("a.local", 50000, "Rilo's iPhone"),
                                                          service("noport.local", std::nullopt)};
    using Row = DeviceDraft::DiscoveryRow;
    EXPECT_EQ(DeviceDraft().discoveryRows(services),
              (std::vector<Row>{{"a.local", "Rilo's iPhone", "a.local:50000", false},
                                {"noport.local", "noport.local", "noport.local:?", false}}));

    DeviceDraft editing(stored("Desk iPhone", "z.local", "manual"));
    editing.setDisplayName("Typed");  // the row keeps the stored name
    EXPECT_EQ(editing.discoveryRows(services),
              (std::vector<Row>{{"z.local", "Desk iPhone", "z.local", true},
                                {"a.local", "Rilo's iPhone", "a.local:50000", false},
                                {"noport.local", "noport.local", "noport.local:?", false}}));
    // Captured now: its own row, no extra one.
    EXPECT_EQ(DeviceDraft(stored("Desk", "a.local", "manual")).discoveryRows(services).size(), 2u);
}

TEST(DeviceDraftTest, AnEditedPhoneCapturedLaterIsChosenOnceNothingElseIs) {
    DeviceDraft draft(stored("Desk", "z.local", "manual"));
    draft.chooseService(std::nullopt, {});
    EXPECT_FALSE(draft.capturedServicesChanged({service("a.local")}));
    EXPECT_TRUE(draft.capturedServicesChanged({service("a.local"), service("z.local")}));
    EXPECT_EQ(draft.selectedServiceID(), "z.local");

    DeviceDraft chosen(stored("Desk", "z.local", "manual"));
    chosen.chooseService("a.local", {});
    EXPECT_FALSE(chosen.capturedServicesChanged({service("z.local")}));
    EXPECT_EQ(chosen.selectedServiceID(), "a.local");
    DeviceDraft adding;
    EXPECT_FALSE(adding.capturedServicesChanged({service("z.local")}));
}

TEST(DeviceDraftTest, ApplyingTheConnectorWritesItOrChangesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> providerID, host;
        std::string address;
        bool applied;
        std::string hostName, ip;
    };
    const Case cases[] = {
        {"no connector", std::nullopt, std::nullopt, "", false, "", ""},
        {"manual, trimmed of blanks", "manual", std::nullopt, " \t10.0.0.9 ", true, "10.0.0.9", "10.0.0.9"},
        {"manual, blanks only", "manual", std::nullopt, "  ", false, "", ""},
        {"zerotier, typed", "zerotier", std::nullopt, "10.147.0.2", true, "10.147.0.2", "10.147.0.2"},
        {"a peer: its first address", "tailscale", "phone", "", true, "phone", "100.64.0.7"},
        {"a peer without addresses", "tailscale", "bare", "", false, "", ""},
        {"a peer no longer listed", "tailscale", "gone", "", false, "", ""},
        {"no peer", "tailscale", std::nullopt, "", false, "", ""},
        {"no list for the provider", "other", "phone", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceDraft draft;
        if (c.providerID) draft.chooseProvider(*c.providerID, *c.providerID != "zerotier", lists);
        if (c.providerID == "manual") draft.chooseManual();
        draft.choosePeer(c.host);
        draft.setManualIPText(c.address);
        DeviceProfile profile = stored("Desk", "desk.local", "netbird", "before", "1.1.1.1");
        const DeviceProfile before = profile;
        EXPECT_EQ(draft.applySelectedProvider(profile, lists), c.applied);
        if (!c.applied) {
            EXPECT_EQ(profile, before);
            continue;
        }
        EXPECT_EQ(profile.providerID, c.providerID);
        EXPECT_EQ(profile.providerHostName, c.hostName);
        EXPECT_EQ(profile.providerIP, c.ip);
    }
}

TEST(DeviceDraftTest, AddingBuildsTheProfileFromTheServiceAndTheConnector) {
    const std::vector<CapturedBonjourService> services = {service("iphone.local", 62078),
                                                          service("noport.local", std::nullopt)};
    DeviceProfile onto = stored("Old", "iphone.local", "manual", "10.0.0.8", "10.0.0.8");
    onto.bridgeEnabled = true;
    onto.tunnelPortRangeStart = 60000;
    onto.tunnelPortRangeEnd = 60100;

    struct Case {
        const char* name;
        std::string serviceID;
        std::string address;
        std::vector<DeviceProfile> profiles;
        std::vector<CapturedBonjourService> services;
        Kind kind;
    };
    const Case cases[] = {
        {"a new device", "iphone.local", " 10.0.0.8 ", {}, services, Kind::save},
        {"onto a stored id", "iphone.local", "10.0.0.8", {onto}, services, Kind::save},
        {"the service has no port", "noport.local", "10.0.0.8", {}, services, Kind::incomplete},
        {"the service was pruned", "iphone.local", "10.0.0.8", {}, {}, Kind::incomplete},
        {"no address", "iphone.local", "", {}, services, Kind::incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceDraft draft;
        draft.chooseService(c.serviceID, services);
        draft.chooseManual();
        draft.setManualIPText(c.address);
        const auto outcome = draft.prepareSave(c.services, lists, c.profiles);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.replacing, std::nullopt);
        if (outcome.kind != Kind::save) continue;
        const DeviceProfile& profile = outcome.profile;
        EXPECT_EQ(profile.displayName, "iphone.local");
        EXPECT_EQ(profile.bonjourName, "Instance iphone.local");
        EXPECT_EQ(profile.bonjourHost, "iphone.local");
        EXPECT_EQ(profile.serviceType, "_remotepairing._tcp");
        EXPECT_EQ(profile.remotePairingPort, 62078);
        EXPECT_EQ(profile.txtRecord, (std::map<std::string, std::string>{{"identifier", "ID-iphone.local"}}));
        EXPECT_EQ(profile.providerID, "manual");
        EXPECT_EQ(profile.providerIP, "10.0.0.8");
        // A stored device under the same id keeps its bridge switch and tunnel range.
        const DeviceProfile draftDefaults = DeviceProfile::draft("x");
        const DeviceProfile& expectedFrom = c.profiles.empty() ? draftDefaults : onto;
        EXPECT_EQ(profile.bridgeEnabled, expectedFrom.bridgeEnabled);
        EXPECT_EQ(profile.tunnelPortRangeStart, expectedFrom.tunnelPortRangeStart);
        EXPECT_EQ(profile.tunnelPortRangeEnd, expectedFrom.tunnelPortRangeEnd);
    }
}

TEST(DeviceDraftTest, EditingAppliesTheChoicesToTheProfileAsStoredNow) {
    // Its peer is listed as it was stored.
    DeviceProfile edited = stored("Phone", "iphone.local", "tailscale", "phone", "100.64.0.7");
    edited.bridgeEnabled = true;
    DeviceProfile now = edited;  // a port found by a scan while the sheet was open
    now.remotePairingPort = 50123;
    const DeviceProfile other = stored("Other", "iphone.local", "netbird", "nb-phone", "100.90.0.2");

    struct Case {
        const char* name;
        std::vector<CapturedBonjourService> services;
        std::function<void(DeviceDraft&)> choose;
        std::vector<DeviceProfile> profiles;
        Kind kind;
        std::function<void(const DeviceProfile&)> check;
        bool replaces = false;
    };
    const Case cases[] = {
        {"not captured: the name, trimmed, and the stored fields",
         {},
         [](DeviceDraft& d) { d.setDisplayName("\u00A0 Phone 2\n"); },
         {now},
         Kind::save,
         [&](const DeviceProfile& p) {
             DeviceProfile expected = now;
             expected.displayName = "Phone 2";
             EXPECT_EQ(p, expected);
         }},
        {"captured without a port: its fields, the stored port",
         {service("iphone.local", std::nullopt)},
         [](DeviceDraft&) {},
         {now},
         Kind::save,
         [&](const DeviceProfile& p) {
             EXPECT_EQ(p.bonjourName, "Instance iphone.local");
             EXPECT_EQ(p.txtRecord.at("identifier"), "ID-iphone.local");
             EXPECT_EQ(p.remotePairingPort, 50123);
             EXPECT_EQ(p.bridgeEnabled, true);
         }},
        {"captured with a port: its port",
         {service("iphone.local", 62078)},
         [](DeviceDraft&) {},
         {now},
         Kind::save,
         [](const DeviceProfile& p) { EXPECT_EQ(p.remotePairingPort, 62078); }},
        {"a provider tile but no peer: the stored provider fields",
         {},
         [](DeviceDraft& d) { d.chooseProvider("netbird", true, lists); },
         {now},
         Kind::save,
         [&](const DeviceProfile& p) {
             EXPECT_EQ(p.providerID, "tailscale");
             EXPECT_EQ(p.providerHostName, now.providerHostName);
         }},
        {"another provider's peer: a new id, the old profile replaced, the bridge off",
         {},
         [](DeviceDraft& d) {
             d.chooseProvider("netbird", true, lists);
             d.choosePeer("nb-phone");
         },
         {now},
         Kind::save,
         [&](const DeviceProfile& p) {
             EXPECT_EQ(p.providerID, "netbird");
             EXPECT_EQ(p.providerHostName, "nb-phone");
             EXPECT_EQ(p.providerIP, "100.90.0.2");
             EXPECT_EQ(p.remotePairingPort, 50123);
             EXPECT_EQ(p.bridgeEnabled, false);
             EXPECT_EQ(p.tunnelPortRangeStart, now.tunnelPortRangeStart);
         },
         true},
        {"onto another stored device's id",
         {},
         [](DeviceDraft& d) {
             d.chooseProvider("netbird", true, lists);
             d.choosePeer("nb-phone");
         },
         {now, other},
         Kind::collision,
         [](const DeviceProfile&) {}},
        {"deleted while the sheet was open",
         {},
         [](DeviceDraft&) {},
         {other},
         Kind::editedProfileGone,
         [](const DeviceProfile&) {}},
        {"a name of spaces",
         {},
         [](DeviceDraft& d) { d.setDisplayName("  "); },
         {now},
         Kind::incomplete,
         [](const DeviceProfile&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceDraft draft(edited);
        c.choose(draft);
        const auto outcome = draft.prepareSave(c.services, lists, c.profiles);
        ASSERT_EQ(outcome.kind, c.kind);
        if (c.kind != Kind::save) continue;
        c.check(outcome.profile);
        EXPECT_EQ(outcome.replacing, c.replaces ? std::optional(now) : std::nullopt);
    }
}

TEST(DeviceDraftTest, NamesAreTrimmedOfUnicodeWhiteSpaceAndLineBreaks) {
    EXPECT_EQ(DeviceDraft::trimmedName(" \t\r\n Rilo's iPhone \u00A0\u3000\u2029"), "Rilo's iPhone");
    EXPECT_EQ(DeviceDraft::trimmedName("Rilo\u2019s  iPhone"), "Rilo\u2019s  iPhone");  // inner spaces stay
    EXPECT_EQ(DeviceDraft::trimmedName("\u200B"), "\u200B");  // a zero-width space is not white space
    EXPECT_EQ(DeviceDraft::trimmedName(" \n "), "");
}

}  // namespace
}  // namespace orvanta
