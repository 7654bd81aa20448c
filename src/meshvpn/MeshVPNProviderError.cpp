#include "meshvpn/MeshVPNProviderError.h"

#include <utility>

namespace orvanta {

MeshVPNProviderError::MeshVPNProviderError(Kind kind, std::string description)
    : kind_(kind), description_(std::move(description)) {}

MeshVPNProviderError MeshVPNProviderError::processFailed(std::int32_t status, std::string standardError) {
    std::string description = "CLI exited with status " + std::to_string(status);
    if (!standardError.empty()) description += ": " + standardError;
    MeshVPNProviderError error(Kind::processFailed, std::move(description));
    error.status_ = status;
    error.standardError_ = std::move(standardError);
    return error;
}

MeshVPNProviderError MeshVPNProviderError::decodingFailed(const std::exception& underlying) {
    MeshVPNProviderError error(Kind::decodingFailed,
                               std::string("Couldn't parse the CLI's output: ") + underlying.what());
    error.underlyingError_ = underlying.what();
    return error;
}

MeshVPNProviderError MeshVPNProviderError::binaryNotFound() {
    return MeshVPNProviderError(Kind::binaryNotFound,
                                "CLI not found at the configured path \u2014 check the path in Settings.");
}

}  // namespace orvanta
