#pragma once

#include "bonjour/CapturedBonjourService.h"
#include "meshvpn/MeshVPNDevice.h"
#include "persistence/DeviceProfile.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The add-and-edit-device sheet's rules, apart from its widgets: the user's choices (the
// captured service, the connector, its peer or typed address, the name), what they allow,
// and the profile Save makes of them. Built from no profile it adds a device; from one it
// edits that profile, a copy taken when the sheet opened.
//
// A plain value that reads the coordinator's published state only as it is handed in, so the
// sheet asks it at the moment of each action. The sheet shows what it holds and words what
// prepareSave() comes to.
class DeviceDraft {
public:
    // The connector id of a typed address that goes through no provider.
    static constexpr std::string_view manualConnectorID = "manual";

    // One row of the list of iPhones found on the local network; identified by id, the
    // Bonjour host, which is also what choosing the row selects.
    struct DiscoveryRow {
        std::string id;
        std::string title;
        std::string subtitle;
        bool isDiscoveredEarlier = false;

        bool operator==(const DiscoveryRow&) const = default;
    };

    using DeviceLists = std::map<std::string, std::vector<MeshVPNDevice>>;

    // What Save comes to, for the sheet to carry out.
    struct SaveOutcome {
        enum class Kind {
            // Something Save needs is missing or went (the chosen service was pruned, the
            // chosen peer left its provider's list or has no address): the sheet stays open
            // as it is, without a word.
            incomplete,
            // Delete `replacing` when set (an edit that moved the profile to another id), then
            // save `profile` and close.
            save,
            // The edit would move the profile onto the id of another stored device.
            collision,
            // The edited profile was deleted while the sheet was open: nothing to save, the
            // sheet closes.
            editedProfileGone,
        };
        Kind kind = Kind::incomplete;
        DeviceProfile profile;
        std::optional<DeviceProfile> replacing;
    };

    explicit DeviceDraft(std::optional<DeviceProfile> editingProfile = std::nullopt);

    bool isEditing() const { return editingProfile_.has_value(); }
    const std::optional<DeviceProfile>& editingProfile() const { return editingProfile_; }

    // The user's choices.
    const std::optional<std::string>& selectedServiceID() const { return selectedServiceID_; }
    const std::optional<std::string>& selectedProviderID() const { return selectedProviderID_; }
    const std::optional<std::string>& selectedProviderHost() const { return selectedProviderHost_; }
    const std::string& manualIPText() const { return manualIPText_; }
    const std::string& displayName() const { return displayName_; }

    // A row chosen (or none). While the name is empty it becomes the service's device name,
    // or its host without one; a name already there is never replaced.
    void chooseService(const std::optional<std::string>& host, const std::vector<CapturedBonjourService>& services);
    // A provider tile chosen: its peer is chosen anew. True when the provider's peers should
    // be listed: it lists devices and `lists` holds none for it, or an empty list.
    bool chooseProvider(const std::string& providerID, bool supportsDeviceDiscovery, const DeviceLists& lists);
    // The manual tile chosen. Neither choice of a tile touches the typed address.
    void chooseManual();
    void choosePeer(const std::optional<std::string>& hostName) { selectedProviderHost_ = hostName; }
    void setManualIPText(std::string text) { manualIPText_ = std::move(text); }
    void setDisplayName(std::string name) { displayName_ = std::move(name); }

    // The coordinator published a captured list other than the last: editing a phone that
    // was not captured when the sheet opened chooses it once it is. True when it did.
    bool capturedServicesChanged(const std::vector<CapturedBonjourService>& services);

    // The list's rows: one per captured service, and when editing a phone not captured now,
    // that phone first, "discovered earlier", with its stored name and bare host.
    std::vector<DiscoveryRow> discoveryRows(const std::vector<CapturedBonjourService>& services) const;

    // Whether a connector id is typed in rather than picked from a list: the manual
    // connector, or a registered provider type that lists no devices.
    static bool isTypedConnector(const std::optional<std::string>& providerID);
    bool isManualEntryMode() const { return isTypedConnector(selectedProviderID_); }
    // The name the address field asks an address of: "Manual IP", or the provider's.
    std::string typedConnectorName() const;

    // Editing: the trimmed name is not empty. Adding: a service, a name as typed, and a typed
    // address (blanks trimmed) or a chosen peer.
    bool canSave() const;
    // Writes the chosen connector into the profile; false, and nothing changed, when the
    // choice is incomplete or its peer is not in `lists` or has no address.
    bool applySelectedProvider(DeviceProfile& profile, const DeviceLists& lists) const;

    // What Save makes of the choices and the state as published now. An edit applies to the
    // profile as stored now, so a bridge switched or a port found while the sheet was open
    // stays; adding onto a stored id keeps that profile's bridge switch and tunnel range.
    SaveOutcome prepareSave(const std::vector<CapturedBonjourService>& services, const DeviceLists& lists,
                            const std::vector<DeviceProfile>& profiles) const;

    // Text with white space and line breaks (Unicode's) removed from both ends.
    static std::string trimmedName(std::string_view text);

private:
    SaveOutcome prepareAdding(const std::vector<CapturedBonjourService>& services, const DeviceLists& lists,
                              const std::vector<DeviceProfile>& profiles) const;
    SaveOutcome prepareEditing(const std::vector<CapturedBonjourService>& services, const DeviceLists& lists,
                               const std::vector<DeviceProfile>& profiles) const;

    std::optional<DeviceProfile> editingProfile_;
    std::optional<std::string> selectedServiceID_;
    std::optional<std::string> selectedProviderID_;
    std::optional<std::string> selectedProviderHost_;
    std::string manualIPText_;
    std::string displayName_;
};

}  // namespace orvanta
