#pragma once

#include <string>

namespace orvanta {

// Throws a POSIX failure as std::system_error in the generic category: what() reads
// "<what>: <the error's text>", code() compares equal to its std::errc.
[[noreturn]] void throwErrno(int error, const std::string& what);

}  // namespace orvanta
