#pragma once

#include "app/AppCoordinatorInterface.h"
#include "logging/AppLogStore.h"
#include "platform/ChangePublisher.h"
#include "platform/MainQueue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::test {

// The coordinator as the views see it: state the test sets, operations recorded in calls.
// A real log store in the given folder stands behind logs(). After changing a state field,
// call publish() as the coordinator would; it tells subscribers on the main queue.
class FakeCoordinator : public AppCoordinatorInterface {
public:
    struct Call {
        std::string operation;  // "saveProfile", "startBridge", ...
        std::optional<DeviceProfile> profile;
        std::string text;  // provider id, path; "true"/"false" for announce/scanIfPortStale
        bool operator==(const Call&) const = default;
    };

    explicit FakeCoordinator(const std::filesystem::path& logFolder, std::shared_ptr<DesktopServices> desktop = nullptr)
        : logStore(std::make_shared<AppLogStore>(AppLogStore::Options{.folder = logFolder, .desktop = desktop})) {}

    // State the test sets.
    std::vector<CapturedBonjourService> captured;
    std::vector<MeshVPNProviderType> installed;
    std::map<std::string, std::vector<MeshVPNDevice>> devices;
    std::map<std::string, std::string> lastErrors;
    std::vector<DeviceProfile> storedProfiles;
    std::map<std::string, BridgeStatus> statuses;
    std::map<std::string, std::string> binaryPaths;
    std::optional<std::string> sendResult;
    std::shared_ptr<AppLogStore> logStore;

    std::vector<Call> calls;

    void publish() {
        MainQueue::post([publisher = publisher_] { publisher->notify(); });
    }

    const std::vector<CapturedBonjourService>& capturedServices() const override { return captured; }
    const std::vector<MeshVPNProviderType>& installedProviders() const override { return installed; }
    const std::map<std::string, std::vector<MeshVPNDevice>>& devicesByProviderID() const override { return devices; }
    const std::map<std::string, std::string>& lastErrorByProviderID() const override { return lastErrors; }
    const std::vector<DeviceProfile>& profiles() const override { return storedProfiles; }
    const std::map<std::string, BridgeStatus>& statusByProfileID() const override { return statuses; }
    AppLogStore& logs() override { return *logStore; }
    Subscription subscribe(std::function<void()> onChange) override {
        return publisher_->subscribe(std::move(onChange));
    }

    void saveProfile(const DeviceProfile& profile, bool announce) override {
        record("saveProfile", profile, announce ? "true" : "false");
    }
    void deleteProfile(const DeviceProfile& profile) override { record("deleteProfile", profile); }
    void startBridge(const DeviceProfile& profile, bool scanIfPortStale) override {
        record("startBridge", profile, scanIfPortStale ? "true" : "false");
    }
    void stopBridge(const DeviceProfile& profile) override { record("stopBridge", profile); }
    void restorePersistedBridges() override { record("restorePersistedBridges"); }
    void diagnose(const DeviceProfile& profile) override { record("diagnose", profile); }
    void startDiscovery() override { record("startDiscovery"); }
    void refreshDeviceNames() override { record("refreshDeviceNames"); }
    void refreshDevices(const std::string& providerID) override { record("refreshDevices", std::nullopt, providerID); }
    void refreshAllInstalledProviders() override { record("refreshAllInstalledProviders"); }
    void setBinaryPath(const std::string& path, const std::string& providerID) override {
        record("setBinaryPath", std::nullopt, providerID + "=" + path);
    }
    std::optional<std::string> binaryPath(const std::string& providerID) const override {
        const auto found = binaryPaths.find(providerID);
        return found == binaryPaths.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> sendDiagnosticsToSupport() override {
        record("sendDiagnosticsToSupport");
        return sendResult;
    }

    // The calls of one operation, in order.
    std::vector<Call> callsOf(const std::string& operation) const {
        std::vector<Call> result;
        for (const auto& call : calls)
            if (call.operation == operation) result.push_back(call);
        return result;
    }

private:
    void record(std::string operation, std::optional<DeviceProfile> profile = std::nullopt, std::string text = {}) {
        calls.push_back({std::move(operation), std::move(profile), std::move(text)});
    }

    std::shared_ptr<ChangePublisher> publisher_ = std::make_shared<ChangePublisher>();
};

}  // namespace orvanta::test
