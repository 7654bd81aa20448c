#pragma once

#include <sys/types.h>

namespace orvanta {

// A descriptor that stands for one child process (a Linux pidfd): readable once it has
// exited, and a target for signals that can never reach a process that reused its id.
class ProcessDescriptor {
public:
    ProcessDescriptor() = delete;

    // A new descriptor for the process, or -1 where the system has none.
    static int open(pid_t pid);
    // Sends the signal through the descriptor; false when it could not (the process has
    // ended, for one).
    static bool signal(int descriptor, int signalNumber);
};

}  // namespace orvanta
