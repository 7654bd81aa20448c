#include "meshvpn/tailscale/TailscaleAdapter.h"

#include <utility>

namespace orvanta {

TailscaleAdapter::TailscaleAdapter(std::optional<std::string> binaryPath) : client(std::move(binaryPath)) {}

TailscaleAdapter::TailscaleAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                                   StatusCommand::Limits limits)
    : client(std::move(binaryPath), std::move(defaults), limits) {}

bool TailscaleAdapter::isInstalled() const { return ToolLocation::isExecutableFile(client.binaryPath()); }

std::vector<MeshVPNDevice> TailscaleAdapter::listDevices() {
    auto peers = client.listDevices();
    std::vector<MeshVPNDevice> devices;
    devices.reserve(peers.size());
    for (auto& peer : peers) {
        devices.push_back({std::move(peer.hostName), std::move(peer.tailscaleIPs), peer.online});
    }
    return devices;
}

}  // namespace orvanta
