#include "meshvpn/netbird/NetbirdAdapter.h"

#include <utility>

namespace orvanta {

NetbirdAdapter::NetbirdAdapter(std::optional<std::string> binaryPath) : client(std::move(binaryPath)) {}

NetbirdAdapter::NetbirdAdapter(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                               StatusCommand::Limits limits)
    : client(std::move(binaryPath), std::move(defaults), limits) {}

bool NetbirdAdapter::isInstalled() const { return ToolLocation::isExecutableFile(client.binaryPath()); }

}  // namespace orvanta
