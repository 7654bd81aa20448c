#pragma once

#include <vector>

namespace orvanta {

// SIGTERM (a session logging out) and SIGINT (Ctrl+C in a terminal) turned into a readable
// descriptor, so that the event loop takes the app's ordinary quit path instead of the
// kernel's default end. The handler only writes to a pipe, which is safe on any thread.
class TerminationSignals {
public:
    TerminationSignals() = delete;

    // Installs the handlers once; every call returns the same descriptor, the pipe's
    // non-blocking read end, which is readable once a signal has come.
    static int install();
    // The signals that came since the last call, oldest first; empty when none.
    static std::vector<int> drain();
};

}  // namespace orvanta
