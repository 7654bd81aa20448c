#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace orvanta {

// Why a provider's listing failed, with a description meant for the user: what() is it.
class MeshVPNProviderError : public std::exception {
public:
    enum class Kind {
        processFailed,   // the tool exited with a non-zero status
        decodingFailed,  // its output was not a valid status document
        binaryNotFound,  // no executable file at the configured path
    };

    static MeshVPNProviderError processFailed(std::int32_t status, std::string standardError);
    static MeshVPNProviderError decodingFailed(const std::exception& underlying);
    static MeshVPNProviderError binaryNotFound();

    Kind kind() const noexcept { return kind_; }
    // processFailed only: the exit status and the tool's standard error ("" when not UTF-8).
    std::int32_t status() const noexcept { return status_; }
    const std::string& standardError() const noexcept { return standardError_; }
    // decodingFailed only: the plain description of the decoding error.
    const std::string& underlyingError() const noexcept { return underlyingError_; }

    const char* what() const noexcept override { return description_.c_str(); }

private:
    MeshVPNProviderError(Kind kind, std::string description);

    Kind kind_;
    std::int32_t status_ = 0;
    std::string standardError_;
    std::string underlyingError_;
    std::string description_;
};

}  // namespace orvanta
