#include "meshvpn/zerotier/ZeroTierAdapter.h"

#include <utility>

namespace orvanta {

ToolLocation::Defaults ZeroTierAdapter::defaultLocations() {
    return {commonBinaryPaths, std::string(fallbackBinaryPath)};
}

ZeroTierAdapter::ZeroTierAdapter(std::optional<std::string> binaryPath)
    : ZeroTierAdapter(std::move(binaryPath), defaultLocations()) {}

ZeroTierAdapter::ZeroTierAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults)
    : binaryPath_(std::move(binaryPath), std::move(defaults)) {}

std::string ZeroTierAdapter::binaryPath() const { return binaryPath_.path(); }

void ZeroTierAdapter::setBinaryPath(std::string path) { binaryPath_.setPath(std::move(path)); }

bool ZeroTierAdapter::isInstalled() const { return ToolLocation::isExecutableFile(binaryPath_.path()); }

std::vector<MeshVPNDevice> ZeroTierAdapter::listDevices() { return {}; }

}  // namespace orvanta
