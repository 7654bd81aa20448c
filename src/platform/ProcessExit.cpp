#include "platform/ProcessExit.h"

#include <unistd.h>

#include <cstdio>

namespace orvanta {

void ProcessExit::now(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace orvanta
