#include "proxy/PlatformError.h"

#include <asio/error.hpp>

namespace orvanta {

std::error_code platformError(const std::error_code& error) {
    if (error.category() == asio::system_category()) return {error.value(), std::system_category()};
    return error;
}

}  // namespace orvanta
