#pragma once

#include "meshvpn/StatusCommand.h"
#include "meshvpn/ToolLocation.h"
#include "meshvpn/tailscale/TailscaleDevice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Lists Tailscale peers by running `tailscale status --json`.
class TailscaleClient {
public:
    // The default locations, searched in this order.
    static inline const std::vector<std::string> commonBinaryPaths{
        "/opt/homebrew/bin/tailscale", "/usr/local/bin/tailscale",
        "/Applications/Tailscale.app/Contents/MacOS/Tailscale",
        "/usr/bin/tailscale",  // where the Linux package installs it
    };
    static constexpr std::string_view fallbackBinaryPath = "/usr/local/bin/tailscale";
    static ToolLocation::Defaults defaultLocations();

    explicit TailscaleClient(std::optional<std::string> binaryPath = std::nullopt);
    // Searches `defaults` in place of the default locations; a run of the tool is bounded
    // by `limits`.
    TailscaleClient(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                    StatusCommand::Limits limits = {});

    std::string binaryPath() const;
    // The empty text selects the default location again.
    void setBinaryPath(std::string path);

    // Blocks while the tool runs; reads binaryPath once at the start. Throws
    // TailscaleClientError, or std::system_error when the tool cannot be started. The
    // peers come in no particular order.
    std::vector<TailscaleDevice> listDevices() const;

    // The peers of one status document; throws StatusDocumentError.
    static std::vector<TailscaleDevice> devicesFromStatus(const std::string& document);

private:
    ToolLocation binaryPath_;
    const StatusCommand::Limits limits_;
};

}  // namespace orvanta
