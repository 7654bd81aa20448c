#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace orvanta {

// Why a mesh-VPN tool's status listing failed: which way, and the values that case carries.
// The errors built on it differ only in the wording of what(), which each one writes.
class StatusCommandError : public std::exception {
public:
    enum class Kind {
        processFailed,   // the tool exited with a non-zero status
        decodingFailed,  // its output was not a valid status document
        binaryNotFound,  // no executable file at the configured path
    };

    Kind kind() const noexcept { return kind_; }
    // processFailed only: the exit status and the tool's standard error ("" when not UTF-8).
    std::int32_t status() const noexcept { return status_; }
    const std::string& standardError() const noexcept { return standardError_; }
    // decodingFailed only: the plain description of the decoding error.
    const std::string& underlyingError() const noexcept { return underlyingError_; }

    const char* what() const noexcept override { return description_.c_str(); }

protected:
    // What the case carries; a member it does not name is zero or empty.
    struct Values {
        std::int32_t status;
        std::string standardError;
        std::string underlyingError;
    };

    StatusCommandError(Kind kind, std::string description, Values values = {});

private:
    Kind kind_;
    std::int32_t status_;
    std::string standardError_;
    std::string underlyingError_;
    std::string description_;
};

}  // namespace orvanta
