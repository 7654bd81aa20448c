#pragma once

#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/netbird/NetbirdClient.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Netbird: lists its peers through NetbirdClient.
class NetbirdAdapter final : public MeshVPNProvider {
public:
    static constexpr std::string_view id = "netbird";
    static constexpr std::string_view displayName = "Netbird";
    static constexpr std::string_view iconAssetName = "ProviderIcon-Netbird";
    static constexpr bool supportsDeviceDiscovery = true;

    explicit NetbirdAdapter(std::optional<std::string> binaryPath = std::nullopt);
    // Searches `defaults` in place of the default locations; a run of the tool is bounded
    // by `limits`.
    NetbirdAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                   StatusCommand::Limits limits = {});

    MeshVPNProviderType type() const override { return MeshVPNProviderType::of<NetbirdAdapter>(); }
    std::string binaryPath() const override { return client.binaryPath(); }
    void setBinaryPath(std::string path) override { client.setBinaryPath(std::move(path)); }
    bool isInstalled() const override;
    // The client's peers; throws what the client throws.
    std::vector<MeshVPNDevice> listDevices() override { return client.listDevices(); }

    NetbirdClient client;
};

}  // namespace orvanta
