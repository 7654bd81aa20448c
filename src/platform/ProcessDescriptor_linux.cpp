#include "platform/ProcessDescriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace orvanta {

int ProcessDescriptor::open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool ProcessDescriptor::signal(int descriptor, int signalNumber) {
    return ::syscall(SYS_pidfd_send_signal, descriptor, signalNumber, nullptr, 0) == 0;
}

}  // namespace orvanta
