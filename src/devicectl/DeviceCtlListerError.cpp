#include "devicectl/DeviceCtlListerError.h"

namespace orvanta {

DeviceCtlListerError::DeviceCtlListerError(Kind kind, const std::string& description)
    : std::runtime_error(description), kind_(kind) {}

DeviceCtlListerError DeviceCtlListerError::processFailed(std::int32_t status, std::string standardError) {
    DeviceCtlListerError error(Kind::processFailed,
                               "processFailed(status: " + std::to_string(status) + ", stderr: " + standardError + ")");
    error.status_ = status;
    error.standardError_ = std::move(standardError);
    return error;
}

DeviceCtlListerError DeviceCtlListerError::decodingFailed(std::string underlyingError) {
    DeviceCtlListerError error(Kind::decodingFailed, "decodingFailed(" + underlyingError + ")");
    error.underlyingError_ = std::move(underlyingError);
    return error;
}

}  // namespace orvanta
