#pragma once

#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/tailscale/TailscaleClient.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Tailscale: lists its peers through TailscaleClient.
class TailscaleAdapter final : public MeshVPNProvider {
public:
    static constexpr std::string_view id = "tailscale";
    static constexpr std::string_view displayName = "Tailscale";
    static constexpr std::string_view iconAssetName = "ProviderIcon-Tailscale";
    static constexpr bool supportsDeviceDiscovery = true;

    explicit TailscaleAdapter(std::optional<std::string> binaryPath = std::nullopt);
    // Searches `defaults` in place of the default locations; a run of the tool is bounded
    // by `limits`.
    TailscaleAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                     StatusCommand::Limits limits = {});

    MeshVPNProviderType type() const override { return MeshVPNProviderType::of<TailscaleAdapter>(); }
    std::string binaryPath() const override { return client.binaryPath(); }
    void setBinaryPath(std::string path) override { client.setBinaryPath(std::move(path)); }
    bool isInstalled() const override;
    // The client's peers, one to one and in its order; throws what the client throws.
    std::vector<MeshVPNDevice> listDevices() override;

    TailscaleClient client;
};

}  // namespace orvanta
