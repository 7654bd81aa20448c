#pragma once

namespace orvanta {

// How the app ends. Quitting leaves every bridge as it is (a registration's dns-sd process
// outlives us and is cleared at the next start), so nothing may run the destructors that
// would stop bridges; and worker threads are still running, so static objects must not be
// torn down under them either.
class ProcessExit {
public:
    ProcessExit() = delete;

    // Flushes standard output and error and ends the process with the status, running no
    // destructor and no atexit handler. The caller flushes its own files first.
    [[noreturn]] static void now(int status);
};

}  // namespace orvanta
