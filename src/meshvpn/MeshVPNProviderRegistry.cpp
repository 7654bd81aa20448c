#include "meshvpn/MeshVPNProviderRegistry.h"

#include "meshvpn/netbird/NetbirdAdapter.h"
#include "meshvpn/tailscale/TailscaleAdapter.h"
#include "meshvpn/zerotier/ZeroTierAdapter.h"

namespace orvanta {

const std::vector<MeshVPNProviderType>& MeshVPNProviderRegistry::all() {
    static const std::vector<MeshVPNProviderType> types{
        MeshVPNProviderType::of<TailscaleAdapter>(),
        MeshVPNProviderType::of<ZeroTierAdapter>(),
        MeshVPNProviderType::of<NetbirdAdapter>(),
    };
    return types;
}

std::optional<MeshVPNProviderType> MeshVPNProviderRegistry::provider(std::string_view id) {
    for (const auto& type : all()) {
        if (type.id == id) return type;
    }
    return std::nullopt;
}

}  // namespace orvanta
