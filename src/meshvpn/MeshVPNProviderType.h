#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta {

class MeshVPNProvider;

// The fixed facts of one provider type, readable without an instance, and the way to
// make one. Every adapter exposes the same facts as static members.
struct MeshVPNProviderType {
    std::string_view id;
    std::string_view displayName;
    std::string_view iconAssetName;
    bool supportsDeviceDiscovery = false;
    std::shared_ptr<MeshVPNProvider> (*factory)(std::optional<std::string> binaryPath) = nullptr;

    // Without a path the new instance looks for its tool in the type's default locations.
    std::shared_ptr<MeshVPNProvider> create() const { return factory(std::nullopt); }
    std::shared_ptr<MeshVPNProvider> create(std::optional<std::string> binaryPath) const {
        return factory(std::move(binaryPath));
    }

    template <class Adapter>
    static constexpr MeshVPNProviderType of() {
        return {Adapter::id, Adapter::displayName, Adapter::iconAssetName, Adapter::supportsDeviceDiscovery,
                [](std::optional<std::string> binaryPath) -> std::shared_ptr<MeshVPNProvider> {
                    return std::make_shared<Adapter>(std::move(binaryPath));
                }};
    }

    friend bool operator==(const MeshVPNProviderType& a, const MeshVPNProviderType& b) { return a.id == b.id; }
};

}  // namespace orvanta
