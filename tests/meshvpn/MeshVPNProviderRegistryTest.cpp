#include "meshvpn/MeshVPNProviderRegistry.h"

#include "meshvpn/MeshVPNProvider.h"
#include "meshvpn/netbird/NetbirdAdapter.h"
#include "meshvpn/tailscale/TailscaleAdapter.h"
#include "meshvpn/zerotier/ZeroTierAdapter.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(MeshVPNProviderRegistry, ListsTheTypesInTheirFixedOrderWithTheirFacts) {
    struct Facts {
        std::string_view id, displayName, iconAssetName;
        bool supportsDeviceDiscovery;
    };
    const Facts expected[] = {
        {"tailscale", "Tailscale", "ProviderIcon-Tailscale", true},
        {"zerotier", "ZeroTier", "ProviderIcon-ZeroTier", false},
        {"netbird", "Netbird", "ProviderIcon-Netbird", true},
    };
    const auto& all = MeshVPNProviderRegistry::all();
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(all[i].id, expected[i].id);
        EXPECT_EQ(all[i].displayName, expected[i].displayName);
        EXPECT_EQ(all[i].iconAssetName, expected[i].iconAssetName);
        EXPECT_EQ(all[i].supportsDeviceDiscovery, expected[i].supportsDeviceDiscovery);

        // An instance made from the entry reports the same type.
        const auto provider = all[i].create("/nonexistent/tool");
        EXPECT_EQ(provider->type(), all[i]);
        EXPECT_EQ(provider->binaryPath(), "/nonexistent/tool");
        EXPECT_FALSE(provider->isInstalled());
    }
    EXPECT_EQ(all[0], MeshVPNProviderType::of<TailscaleAdapter>());
    EXPECT_EQ(all[1], MeshVPNProviderType::of<ZeroTierAdapter>());
    EXPECT_EQ(all[2], MeshVPNProviderType::of<NetbirdAdapter>());
}

TEST(MeshVPNProviderRegistry, FindsATypeByItsExactIdentifier) {
    EXPECT_EQ(MeshVPNProviderRegistry::provider("tailscale"), MeshVPNProviderType::of<TailscaleAdapter>());
    EXPECT_EQ(MeshVPNProviderRegistry::provider("zerotier"), MeshVPNProviderType::of<ZeroTierAdapter>());
    EXPECT_EQ(MeshVPNProviderRegistry::provider("netbird"), MeshVPNProviderType::of<NetbirdAdapter>());
    for (const char* other : {"Tailscale", "manual", "", "tailscale "}) {
        EXPECT_FALSE(MeshVPNProviderRegistry::provider(other)) << other;
    }
}

}  // namespace
}  // namespace orvanta
