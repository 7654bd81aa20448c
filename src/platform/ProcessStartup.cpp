#include "platform/ProcessStartup.h"

#include <algorithm>
#include <csignal>

namespace orvanta {

std::optional<rlim_t> ProcessStartup::raisedOpenFilesLimit(rlim_t soft, rlim_t hard) {
    // RLIM_INFINITY is the largest rlim_t, so it needs no case of its own.
    const rlim_t target = std::min(wantedOpenFiles, hard);
    if (soft >= target) return std::nullopt;
    return target;
}

void ProcessStartup::prepare() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);

    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (const auto soft = raisedOpenFilesLimit(limit.rlim_cur, limit.rlim_max)) {
        limit.rlim_cur = *soft;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace orvanta
