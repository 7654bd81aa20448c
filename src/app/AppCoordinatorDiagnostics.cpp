#include "app/AppCoordinator.h"

#include "app/DiagnosticsTexts.h"
#include "app/UpdateChecker.h"
#include "logging/AppLogStore.h"
#include "platform/SystemInfo.h"

#include <exception>

namespace orvanta {

namespace {

DiagnosticsTexts gatherFacts(const AppCoordinator::Dependencies& dependencies,
                             const std::vector<MeshVPNProviderType>& installedProviders,
                             const std::vector<DeviceProfile>& profiles,
                             const std::map<std::string, BridgeStatus>& statusByProfileID) {
    DiagnosticsTexts texts;
    texts.exportedAt = AppLogStore::timestampForHeader(dependencies.clock());
    texts.version = UpdateChecker::currentVersion();
    texts.operatingSystemLabel = SystemInfo::operatingSystemLabel();
    texts.operatingSystem = dependencies.operatingSystemVersion ? dependencies.operatingSystemVersion()
                                                                : SystemInfo::operatingSystemVersion();
    const std::optional<std::string> computer =
        dependencies.computerName ? dependencies.computerName() : SystemInfo::computerName();
    texts.computerName = computer.value_or(SystemInfo::fallbackComputerName());
    const WiFiAddress wifi = dependencies.wifiAddress();
    texts.interfaceName = wifi.interfaceName;
    texts.address = wifi.address;
    for (const MeshVPNProviderType& type : installedProviders)
        texts.installedProviderNames.emplace_back(type.displayName);
    for (const DeviceProfile& profile : profiles) {
        const auto status = statusByProfileID.find(profile.id());
        texts.devices.push_back(
            {profile, status == statusByProfileID.end() ? std::nullopt : std::optional<BridgeStatus>(status->second)});
    }
    return texts;
}

}  // namespace

std::string AppCoordinator::diagnosticsHeader() const {
    return gatherFacts(dependencies_, installedProviders_, profiles_, statusByProfileID_).header();
}

std::string AppCoordinator::supportEmailBody() const {
    return gatherFacts(dependencies_, installedProviders_, profiles_, statusByProfileID_).supportEmailBody();
}

std::optional<std::string> AppCoordinator::sendDiagnosticsToSupport() {
    // Written first, so that it is among the lines that go into the archive.
    diagnostic("User requested Send diagnostics to support team");
    const std::string header = diagnosticsHeader();
    const std::string body = supportEmailBody();
    try {
        return logs_->sendToSupport(header, body);  // blocks while the archive is packed
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("Couldn't send diagnostics.");
    }
}

}  // namespace orvanta
