#include "meshvpn/MeshVPNProviderError.h"

#include <utility>

namespace orvanta {

MeshVPNProviderError MeshVPNProviderError::processFailed(std::int32_t status, std::string standardError) {
    std::string description = "CLI exited with status " + std::to_string(status);
    if (!standardError.empty()) description += ": " + standardError;
    return MeshVPNProviderError(Kind::processFailed, std::move(description),
                                {.status = status, .standardError = std::move(standardError)});
}

MeshVPNProviderError MeshVPNProviderError::decodingFailed(const std::exception& underlying) {
    return MeshVPNProviderError(Kind::decodingFailed,
                                std::string("Couldn't parse the CLI's output: ") + underlying.what(),
                                {.underlyingError = underlying.what()});
}

MeshVPNProviderError MeshVPNProviderError::binaryNotFound() {
    return MeshVPNProviderError(Kind::binaryNotFound,
                                "CLI not found at the configured path \u2014 check the path in Settings.");
}

}  // namespace orvanta
