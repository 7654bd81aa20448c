#pragma once

#include <system_error>

namespace orvanta {

// asio reports POSIX failures in a category of its own, which compares equal to no
// std::errc; owners of the relays see them in std::system_category instead, with the
// same value and text ("Address already in use").
std::error_code platformError(const std::error_code& error);

}  // namespace orvanta
