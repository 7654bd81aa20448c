#pragma once

#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/ToolLocation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// ZeroTier: its tool is only detected; it lists no peers (a ZeroTier address is typed in).
class ZeroTierAdapter final : public MeshVPNProvider {
public:
    static constexpr std::string_view id = "zerotier";
    static constexpr std::string_view displayName = "ZeroTier";
    static constexpr std::string_view iconAssetName = "ProviderIcon-ZeroTier";
    static constexpr bool supportsDeviceDiscovery = false;

    // The default locations, searched in this order.
    static inline const std::vector<std::string> commonBinaryPaths{
        "/usr/local/bin/zerotier-cli", "/opt/homebrew/bin/zerotier-cli",
        "/usr/sbin/zerotier-cli",  // where the Linux package installs it
    };
    static constexpr std::string_view fallbackBinaryPath = "/usr/local/bin/zerotier-cli";
    static ToolLocation::Defaults defaultLocations();

    explicit ZeroTierAdapter(std::optional<std::string> binaryPath = std::nullopt);
    // Searches `defaults` in place of the default locations.
    ZeroTierAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults);

    MeshVPNProviderType type() const override { return MeshVPNProviderType::of<ZeroTierAdapter>(); }
    std::string binaryPath() const override;
    void setBinaryPath(std::string path) override;
    bool isInstalled() const override;
    // Always empty; the tool is never run.
    std::vector<MeshVPNDevice> listDevices() override;

private:
    ToolLocation binaryPath_;
};

}  // namespace orvanta
