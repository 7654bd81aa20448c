#pragma once

#include "meshvpn/StatusCommandError.h"

#include <cstdint>
#include <exception>
#include <string>

namespace orvanta {

// Why a Tailscale listing failed. It has no user-facing wording; what() is its plain
// description: the case name, then for a case with values the values in parentheses,
// each with its label:
//   processFailed(status: 1, stderr: "not running")
//   decodingFailed(Missing "HostName" in Peer["nodekey:1f"].)
//   binaryNotFound
class TailscaleClientError : public StatusCommandError {
public:
    static TailscaleClientError processFailed(std::int32_t status, std::string standardError);
    static TailscaleClientError decodingFailed(const std::exception& underlying);
    static TailscaleClientError binaryNotFound();

private:
    using StatusCommandError::StatusCommandError;
};

}  // namespace orvanta
