#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvanta {

// Why a devicectl run gave no device list. Never shown to the user.
class DeviceCtlListerError : public std::runtime_error {
public:
    enum class Kind {
        processFailed,   // the tool exited with a non-zero status
        decodingFailed,  // the output file could not be read or decoded
    };

    static DeviceCtlListerError processFailed(std::int32_t status, std::string standardError);
    static DeviceCtlListerError decodingFailed(std::string underlyingError);

    Kind kind() const noexcept { return kind_; }
    // processFailed only: the exit status and the tool's standard error ("" when not UTF-8).
    std::int32_t status() const noexcept { return status_; }
    const std::string& standardError() const noexcept { return standardError_; }
    // decodingFailed only: the description of the read or decoding error.
    const std::string& underlyingError() const noexcept { return underlyingError_; }

private:
    DeviceCtlListerError(Kind kind, const std::string& description);

    Kind kind_;
    std::int32_t status_ = 0;
    std::string standardError_;
    std::string underlyingError_;
};

}  // namespace orvanta
