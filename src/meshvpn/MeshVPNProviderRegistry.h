#pragma once

#include "meshvpn/MeshVPNProviderType.h"

#include <optional>
#include <string_view>
#include <vector>

namespace orvanta {

// The provider types in the one order every list of providers follows.
class MeshVPNProviderRegistry {
public:
    MeshVPNProviderRegistry() = delete;

    // Tailscale, ZeroTier, Netbird.
    static const std::vector<MeshVPNProviderType>& all();
    // The first type whose id equals the argument exactly (case-sensitive). "manual" is
    // not a provider.
    static std::optional<MeshVPNProviderType> provider(std::string_view id);
};

}  // namespace orvanta
