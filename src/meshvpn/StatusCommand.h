#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanta {

// Runs a provider's tool with "status" and "--json" and gives what it printed.
class StatusCommand {
public:
    // How much a run may print (both outputs together) and how long it may take; a tool
    // past either is killed.
    struct Limits {
        std::size_t maxOutputBytes = 64 * 1024 * 1024;
        std::chrono::milliseconds timeout{30'000};
    };

    struct Result {
        std::int32_t status = 0;     // exit status (the signal number when a signal ended it)
        std::string standardOutput;  // as printed
        std::string standardError;   // decoded as UTF-8: "" when it is not valid UTF-8
        // Killed for going past a limit: what it printed is incomplete, and standardError
        // says which limit ("printed more than 64 MiB", "timed out after 30 s").
        bool stopped = false;
    };

    StatusCommand() = delete;

    // Blocks until the tool exits or is killed; both outputs are collected while it runs,
    // so a large output cannot stall it. Throws std::system_error, the launch error
    // unchanged, when the tool cannot be started.
    static Result run(const std::string& executable, const Limits& limits);
    static Result run(const std::string& executable);  // with the default limits

    // "printed more than 64 MiB", "timed out after 30 s": what a stopped run reports.
    static std::string outputLimitText(std::size_t maxOutputBytes);
    static std::string timeoutText(std::chrono::milliseconds timeout);
};

}  // namespace orvanta
