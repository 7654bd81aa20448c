#pragma once

#include "meshvpn/StatusCommandError.h"

#include <cstdint>
#include <exception>
#include <string>

namespace orvanta {

// Why a provider's listing failed, with a description meant for the user: what() is it.
class MeshVPNProviderError : public StatusCommandError {
public:
    static MeshVPNProviderError processFailed(std::int32_t status, std::string standardError);
    static MeshVPNProviderError decodingFailed(const std::exception& underlying);
    static MeshVPNProviderError binaryNotFound();

private:
    using StatusCommandError::StatusCommandError;
};

}  // namespace orvanta
