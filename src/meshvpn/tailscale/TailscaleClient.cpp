#include "meshvpn/tailscale/TailscaleClient.h"

#include "meshvpn/StatusCommand.h"
#include "meshvpn/StatusDocumentError.h"
#include "meshvpn/StatusDocumentReader.h"
#include "meshvpn/tailscale/TailscaleClientError.h"

#include <utility>

namespace orvanta {

ToolLocation::Defaults TailscaleClient::defaultLocations() {
    return {commonBinaryPaths, std::string(fallbackBinaryPath)};
}

TailscaleClient::TailscaleClient(std::optional<std::string> binaryPath)
    : TailscaleClient(std::move(binaryPath), defaultLocations()) {}

TailscaleClient::TailscaleClient(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                                 StatusCommand::Limits limits)
    : binaryPath_(std::move(binaryPath), std::move(defaults)), limits_(limits) {}

std::string TailscaleClient::binaryPath() const { return binaryPath_.path(); }

void TailscaleClient::setBinaryPath(std::string path) { binaryPath_.setPath(std::move(path)); }

std::vector<TailscaleDevice> TailscaleClient::listDevices() const {
    const std::string executable = binaryPath_.path();
    if (!ToolLocation::isExecutableFile(executable)) throw TailscaleClientError::binaryNotFound();

    // Blocks until the tool exits, or is killed past its limits; a launch failure
    // propagates as it is.
    auto run = StatusCommand::run(executable, limits_);
    if (run.stopped || run.status != 0)
        throw TailscaleClientError::processFailed(run.status, std::move(run.standardError));
    try {
        return devicesFromStatus(run.standardOutput);
    } catch (const StatusDocumentError& error) {
        throw TailscaleClientError::decodingFailed(error);
    }
}

// The parts of `tailscale status --json` read here (1.x), every other key ignored:
//   {"Version":"1.76.6-t...","BackendState":"Running",...,
//    "Peer":{"nodekey:5c1f...":{"ID":"n7Qb...","HostName":"iPhone","DNSName":"phone.tail4a2c.ts.net.",
//            "OS":"iOS","TailscaleIPs":["100.101.7.12","fd7a:115c:a1e0::a901:70c"],...,"Online":true,...}},...}
std::vector<TailscaleDevice> TailscaleClient::devicesFromStatus(const std::string& document) {
    using Reader = StatusDocumentReader;
    const auto status = Reader::parse(document);
    const auto* peers = Reader::optionalObject(status, "Peer", "the status");
    if (!peers) return {};

    std::vector<TailscaleDevice> devices;
    devices.reserve(peers->size());
    for (const auto& [key, peer] : peers->items()) {
        const std::string where = "Peer[\"" + key + "\"]";
        if (!peer.is_object())
            throw StatusDocumentError("Expected an object for " + where + ", found " + peer.type_name() + ".");
        auto hostName = Reader::requiredString(peer, "HostName", where);
        const auto dnsName = Reader::optionalString(peer, "DNSName", where);
        auto addresses = Reader::optionalStringArray(peer, "TailscaleIPs", where);
        const auto online = Reader::optionalBool(peer, "Online", where);

        TailscaleDevice device;
        // The MagicDNS name's first label is the name the tailnet knows the peer by;
        // "HostName" is what the peer calls itself.
        const auto labels = dnsName ? Reader::split(*dnsName, '.') : std::vector<std::string>{};
        device.hostName = labels.empty() ? std::move(hostName) : labels.front();
        device.tailscaleIPs = addresses ? std::move(*addresses) : std::vector<std::string>{};
        device.online = online.value_or(false);
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace orvanta
