#pragma once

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
class TailscaleClientError : public std::exception {
public:
    enum class Kind { processFailed, decodingFailed, binaryNotFound };

    static TailscaleClientError processFailed(std::int32_t status, std::string standardError);
    static TailscaleClientError decodingFailed(const std::exception& underlying);
    static TailscaleClientError binaryNotFound();

    Kind kind() const noexcept { return kind_; }
    // processFailed only: the exit status and the tool's standard error ("" when not UTF-8).
    std::int32_t status() const noexcept { return status_; }
    const std::string& standardError() const noexcept { return standardError_; }
    // decodingFailed only: the plain description of the decoding error.
    const std::string& underlyingError() const noexcept { return underlyingError_; }

    const char* what() const noexcept override { return description_.c_str(); }

private:
    TailscaleClientError(Kind kind, std::string description);

    Kind kind_;
    std::int32_t status_ = 0;
    std::string standardError_;
    std::string underlyingError_;
    std::string description_;
};

}  // namespace orvanta
