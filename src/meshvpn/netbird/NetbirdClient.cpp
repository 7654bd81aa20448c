#include "meshvpn/netbird/NetbirdClient.h"

#include "meshvpn/MeshVPNProviderError.h"
#include "meshvpn/StatusCommand.h"
#include "meshvpn/StatusDocumentError.h"
#include "meshvpn/StatusDocumentReader.h"

#include <algorithm>
#include <utility>

namespace orvanta {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

ToolLocation::Defaults NetbirdClient::defaultLocations() {
    return {commonBinaryPaths, std::string(fallbackBinaryPath)};
}

NetbirdClient::NetbirdClient(std::optional<std::string> binaryPath)
    : NetbirdClient(std::move(binaryPath), defaultLocations()) {}

NetbirdClient::NetbirdClient(std::optional<std::string> binaryPath, ToolLocation::Defaults defaults,
                             StatusCommand::Limits limits)
    : binaryPath_(std::move(binaryPath), std::move(defaults)), limits_(limits) {}

std::string NetbirdClient::binaryPath() const { return binaryPath_.path(); }

void NetbirdClient::setBinaryPath(std::string path) { binaryPath_.setPath(std::move(path)); }

std::vector<MeshVPNDevice> NetbirdClient::listDevices() const {
    const std::string executable = binaryPath_.path();
    if (!ToolLocation::isExecutableFile(executable)) throw MeshVPNProviderError::binaryNotFound();

    // Blocks until the tool exits, or is killed past its limits; a launch failure
    // propagates as it is.
    auto run = StatusCommand::run(executable, limits_);
    if (run.stopped || run.status != 0)
        throw MeshVPNProviderError::processFailed(run.status, std::move(run.standardError));
    try {
        return devicesFromStatus(run.standardOutput);
    } catch (const StatusDocumentError& error) {
        throw MeshVPNProviderError::decodingFailed(error);
    }
}

// The parts of `netbird status --json` read here (0.2x), every other key ignored; a
// daemon with no peers prints "details": null:
//   {"peers":{"total":2,"connected":1,"details":[{"fqdn":"phone.netbird.cloud","netbirdIp":"100.92.14.7/32",
//     "publicKey":"x3Q...","status":"Connected","statusSince":"2024-11-02T09:14:51Z",...}]},
//    "cliVersion":"0.31.0","daemonVersion":"0.31.0",...}
std::vector<MeshVPNDevice> NetbirdClient::devicesFromStatus(const std::string& document) {
    using Reader = StatusDocumentReader;
    const auto status = Reader::parse(document);
    const auto* peers = Reader::optionalObject(status, "peers", "the status");
    if (!peers) return {};
    const auto* details = Reader::optionalArray(*peers, "details", "\"peers\"");
    if (!details) return {};

    std::vector<MeshVPNDevice> devices;
    devices.reserve(details->size());
    for (size_t index = 0; index < details->size(); ++index) {
        const auto& peer = (*details)[index];
        const std::string where = "peers.details[" + std::to_string(index) + "]";
        if (!peer.is_object())
            throw StatusDocumentError("Expected an object for " + where + ", found " + peer.type_name() + ".");
        const auto fqdn = Reader::optionalString(peer, "fqdn", where);
        const auto netbirdIp = Reader::optionalString(peer, "netbirdIp", where);
        const auto connection = Reader::optionalString(peer, "status", where);

        MeshVPNDevice device;
        const auto labels = fqdn ? Reader::split(*fqdn, '.') : std::vector<std::string>{};
        if (!labels.empty())
            device.hostName = labels.front();
        else
            device.hostName = netbirdIp.value_or("unknown");  // the prefix length stays in the name
        if (netbirdIp) {
            // "100.92.14.7/32": the address without its prefix length.
            const auto pieces = Reader::split(*netbirdIp, '/');
            if (!pieces.empty()) device.ipAddresses.push_back(pieces.front());
        }
        device.online = connection && equalsIgnoringCase(*connection, "Connected");
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace orvanta
