#include "app/DeviceDraft.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "platform/Text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace orvanta {

namespace {

// Spaces and tabs only: a typed address keeps any line break it was given.
std::string trimmedBlanks(const std::string& text) { return std::string(trimmed(text, " \t")); }

const CapturedBonjourService* findService(const std::vector<CapturedBonjourService>& services,
                                          const std::string& host) {
    const auto found =
        std::find_if(services.begin(), services.end(), [&](const CapturedBonjourService& s) { return s.host == host; });
    return found == services.end() ? nullptr : &*found;
}

const DeviceProfile* findProfile(const std::vector<DeviceProfile>& profiles, const std::string& id) {
    const auto found =
        std::find_if(profiles.begin(), profiles.end(), [&](const DeviceProfile& p) { return p.id() == id; });
    return found == profiles.end() ? nullptr : &*found;
}

}  // namespace

DeviceDraft::DeviceDraft(std::optional<DeviceProfile> editingProfile) : editingProfile_(std::move(editingProfile)) {
    if (const auto& profile = editingProfile_) {
        selectedServiceID_ = profile->bonjourHost;
        selectedProviderID_ = profile->providerID;
        if (isTypedConnector(profile->providerID))
            manualIPText_ = profile->providerIP;
        else
            selectedProviderHost_ = profile->providerHostName;
        displayName_ = profile->displayName;
    }
}

std::string DeviceDraft::trimmedName(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t begin = 0;
    int32_t end = unicode.length();
    while (begin < end && u_isUWhiteSpace(unicode.char32At(begin))) begin = unicode.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) break;
        end = previous;
    }
    std::string result;
    icu::UnicodeString(unicode, begin, end - begin).toUTF8String(result);
    return result;
}

bool DeviceDraft::isTypedConnector(const std::optional<std::string>& providerID) {
    if (!providerID) return false;
    if (*providerID == manualConnectorID) return true;
    const auto type = MeshVPNProviderRegistry::provider(*providerID);
    return type && !type->supportsDeviceDiscovery;
}

std::string DeviceDraft::typedConnectorName() const {
    if (selectedProviderID_ && *selectedProviderID_ != manualConnectorID) {
        if (const auto type = MeshVPNProviderRegistry::provider(*selectedProviderID_))
            return std::string(type->displayName);
    }
    return "Manual IP";
}

void DeviceDraft::chooseService(const std::optional<std::string>& host,
                                const std::vector<CapturedBonjourService>& services) {
    selectedServiceID_ = host;
    if (!displayName_.empty() || !host) return;
    if (const auto* service = findService(services, *host))
        displayName_ = service->resolvedDeviceName.value_or(service->host);
}

bool DeviceDraft::chooseProvider(const std::string& providerID, bool supportsDeviceDiscovery,
                                 const DeviceLists& lists) {
    selectedProviderID_ = providerID;
    selectedProviderHost_.reset();
    if (!supportsDeviceDiscovery) return false;
    const auto list = lists.find(providerID);
    return list == lists.end() || list->second.empty();
}

void DeviceDraft::chooseManual() {
    selectedProviderID_ = std::string(manualConnectorID);
    selectedProviderHost_.reset();
}

bool DeviceDraft::capturedServicesChanged(const std::vector<CapturedBonjourService>& services) {
    if (!isEditing() || selectedServiceID_) return false;
    const std::string host = editingProfile_->bonjourHost;
    if (!findService(services, host)) return false;
    chooseService(host, services);
    return true;
}

std::vector<DeviceDraft::DiscoveryRow> DeviceDraft::discoveryRows(
    const std::vector<CapturedBonjourService>& services) const {
    std::vector<DiscoveryRow> rows;
    for (const auto& service : services) {
        rows.push_back({service.host, service.resolvedDeviceName.value_or(service.host),
                        service.host + ":" + (service.port ? std::to_string(*service.port) : std::string("?")), false});
    }
    if (editingProfile_) {
        const std::string& host = editingProfile_->bonjourHost;
        const bool captured =
            std::any_of(rows.begin(), rows.end(), [&](const DiscoveryRow& row) { return row.id == host; });
        if (!captured) rows.insert(rows.begin(), {host, editingProfile_->displayName, host, true});
    }
    return rows;
}

bool DeviceDraft::canSave() const {
    if (isEditing()) return !trimmedName(displayName_).empty();
    if (!selectedServiceID_ || displayName_.empty()) return false;
    if (isManualEntryMode()) return !trimmedBlanks(manualIPText_).empty();
    return selectedProviderHost_.has_value();
}

bool DeviceDraft::applySelectedProvider(DeviceProfile& profile, const DeviceLists& lists) const {
    if (!selectedProviderID_) return false;
    if (isManualEntryMode()) {
        const std::string address = trimmedBlanks(manualIPText_);
        if (address.empty()) return false;
        profile.providerID = selectedProviderID_;
        profile.providerHostName = address;
        profile.providerIP = address;
        return true;
    }
    if (!selectedProviderHost_) return false;
    const auto list = lists.find(*selectedProviderID_);
    if (list == lists.end()) return false;
    const auto device = std::find_if(list->second.begin(), list->second.end(),
                                     [&](const MeshVPNDevice& d) { return d.hostName == *selectedProviderHost_; });
    if (device == list->second.end() || device->ipAddresses.empty()) return false;
    profile.providerID = selectedProviderID_;
    profile.providerHostName = device->hostName;
    profile.providerIP = device->ipAddresses.front();
    return true;
}

DeviceDraft::SaveOutcome DeviceDraft::prepareSave(const std::vector<CapturedBonjourService>& services,
                                                  const DeviceLists& lists,
                                                  const std::vector<DeviceProfile>& profiles) const {
    if (!canSave()) return {};
    return isEditing() ? prepareEditing(services, lists, profiles) : prepareAdding(services, lists, profiles);
}

DeviceDraft::SaveOutcome DeviceDraft::prepareAdding(const std::vector<CapturedBonjourService>& services,
                                                    const DeviceLists& lists,
                                                    const std::vector<DeviceProfile>& profiles) const {
    const auto* service = findService(services, *selectedServiceID_);
    if (!service || !service->port) return {};

    DeviceProfile profile = DeviceProfile::draft(displayName_);
    profile.bonjourName = service->name;
    profile.bonjourHost = service->host;
    profile.serviceType = service->serviceType;
    profile.remotePairingPort = *service->port;
    profile.txtRecord = service->txt;
    if (!applySelectedProvider(profile, lists)) return {};

    // Saving onto a device that is already stored replaces it: keep its bridge switch and
    // tunnel range rather than resetting them under a bridge that may be running.
    if (const auto* existing = findProfile(profiles, profile.id())) {
        profile.bridgeEnabled = existing->bridgeEnabled;
        profile.tunnelPortRangeStart = existing->tunnelPortRangeStart;
        profile.tunnelPortRangeEnd = existing->tunnelPortRangeEnd;
    }
    return {SaveOutcome::Kind::save, std::move(profile), std::nullopt};
}

DeviceDraft::SaveOutcome DeviceDraft::prepareEditing(const std::vector<CapturedBonjourService>& services,
                                                     const DeviceLists& lists,
                                                     const std::vector<DeviceProfile>& profiles) const {
    const std::string editedID = editingProfile_->id();
    const auto* stored = findProfile(profiles, editedID);
    if (!stored) return {SaveOutcome::Kind::editedProfileGone, {}, std::nullopt};

    DeviceProfile updated = *stored;
    updated.displayName = trimmedName(displayName_);
    if (selectedServiceID_) {
        if (const auto* service = findService(services, *selectedServiceID_)) {
            updated.bonjourName = service->name;
            updated.bonjourHost = service->host;
            updated.serviceType = service->serviceType;
            if (service->port) updated.remotePairingPort = *service->port;
            updated.txtRecord = service->txt;
        }
    }
    // An incomplete connector choice keeps the stored provider fields.
    static_cast<void>(applySelectedProvider(updated, lists));

    if (updated.id() == editedID) return {SaveOutcome::Kind::save, std::move(updated), std::nullopt};
    // Saving would replace another stored device and leave its bridge running.
    if (findProfile(profiles, updated.id())) return {SaveOutcome::Kind::collision, std::move(updated), std::nullopt};
    // Deleting tears the old bridge down; the new profile starts with its bridge off.
    updated.bridgeEnabled = false;
    return {SaveOutcome::Kind::save, std::move(updated), *stored};
}

}  // namespace orvanta
