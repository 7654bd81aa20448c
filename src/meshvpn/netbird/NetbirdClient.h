#pragma once

#include "meshvpn/MeshVPNDevice.h"
#include "meshvpn/StatusCommand.h"
#include "meshvpn/ToolLocation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Lists Netbird peers by running `netbird status --json`.
class NetbirdClient {
public:
    // The default locations, searched in this order.
    static inline const std::vector<std::string> commonBinaryPaths{
        "/opt/homebrew/bin/netbird", "/usr/local/bin/netbird",
        "/usr/bin/netbird",  // where the Linux package installs it
    };
    static constexpr std::string_view fallbackBinaryPath = "/usr/local/bin/netbird";
    static ToolLocation::Defaults defaultLocations();

    explicit NetbirdClient(std::optional<std::string> binaryPath = std::nullopt);
    // Searches `defaults` in place of the default locations; a run of the tool is bounded
    // by `limits`.
    NetbirdClient(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                  StatusCommand::Limits limits = {});

    std::string binaryPath() const;
    // The empty text selects the default location again.
    void setBinaryPath(std::string path);

    // Blocks while the tool runs; reads binaryPath once at the start. Throws
    // MeshVPNProviderError, or std::system_error when the tool cannot be started. The
    // peers come in the document's order, offline ones and duplicates included.
    std::vector<MeshVPNDevice> listDevices() const;

    // The peers of one status document; throws StatusDocumentError.
    static std::vector<MeshVPNDevice> devicesFromStatus(const std::string& document);

private:
    ToolLocation binaryPath_;
    const StatusCommand::Limits limits_;
};

}  // namespace orvanta
