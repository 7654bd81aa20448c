#pragma once

#include "network/RemotePairingProbeResult.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace orvanta {

// Every error sentence a bridge reports. UserFacingConnectionError recognises them by
// their phrases, so the bridge and its wording's tests build them here, byte for byte.
struct ProxyBridgeText {
    // "Could not read local IP (wlp2s0)", naming the interface as WiFiAddress does.
    static std::string noLocalAddress(const std::string& interfaceLabel);
    // Whether an error sentence is noLocalAddress's, for whichever interface.
    static bool isNoLocalAddress(const std::string& text);
    static std::string stillLive(const std::string& bonjourHost, const std::string& detail);
    // Empty for speaksRemotePairing.
    static std::string unreachable(const std::string& providerIP, std::uint16_t port, RemotePairingProbeResult probe,
                                   const std::string& providerDisplayName);
    static std::string scanFailed(const std::string& providerIP, const std::string& providerDisplayName,
                                  const std::vector<std::uint16_t>& openButSilent);
    // transport is "TCP" or "UDP"; error is the plain description.
    static std::string controlChannelFailed(const std::string& transport, std::uint16_t localPort,
                                            const std::string& error);

    // The descriptors a start needs and those the open-files limit leaves free.
    static std::string notEnoughOpenFiles(std::size_t needed, std::size_t free);

    // The plain description of an error: a system_error's message without its context.
    static std::string plainDescription(const std::exception& error);

    // The reason in the "did not respond to RemotePairing (…)" log line.
    static std::string probeReason(RemotePairingProbeResult probe);
};

}  // namespace orvanta
