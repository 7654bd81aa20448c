#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>

namespace orvanta {
namespace {

// The pipe is process-wide by nature: a signal handler can reach nothing else.
int readEnd = -1;
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds enough to wake the reader; nothing to do then.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

int TerminationSignals::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "Could not watch for termination signals");
        readEnd = fds[0];
        writeEnd = fds[1];
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    });
    return readEnd;
}

std::vector<int> TerminationSignals::drain() {
    std::vector<int> signals;
    if (readEnd < 0) return signals;
    char bytes[64];
    for (;;) {
        const auto count = ::read(readEnd, bytes, sizeof bytes);
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i) signals.push_back(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        return signals;  // EAGAIN: nothing more for now
    }
}

}  // namespace orvanta
