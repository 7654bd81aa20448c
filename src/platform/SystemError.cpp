#include "platform/SystemError.h"

#include <system_error>

namespace orvanta {

void throwErrno(int error, const std::string& what) { throw std::system_error(error, std::generic_category(), what); }

}  // namespace orvanta
