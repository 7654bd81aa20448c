#pragma once

#include <sys/resource.h>

#include <optional>

namespace orvanta {

// What every entry point of ours (the app, test and benchmark mains) does first, before any
// thread starts or any socket opens.
class ProcessStartup {
public:
    ProcessStartup() = delete;

    // A bridge holds about 6000 listening sockets; room for several phones' bridges.
    static constexpr rlim_t wantedOpenFiles = 65536;

    // Ignores SIGPIPE (a write to a closed pipe or socket fails with EPIPE instead of ending
    // the process), resets SIGCHLD to its default (a parent that started us with SIGCHLD
    // ignored would have the kernel reap our children before waitpid sees them) and raises
    // the soft open-files limit. Failures are ignored: the app runs with what it has.
    static void prepare();

    // The soft open-files limit to set for the current soft and hard limits, or none when the
    // soft limit should stay: wantedOpenFiles, or the hard limit when that is lower; never
    // lower than the soft limit already is.
    static std::optional<rlim_t> raisedOpenFilesLimit(rlim_t soft, rlim_t hard);
};

}  // namespace orvanta
