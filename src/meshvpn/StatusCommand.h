#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

// Runs a provider's tool with "status" and "--json" and gives what it printed.
class StatusCommand {
public:
    struct Result {
        std::int32_t status = 0;     // exit status (the signal number when a signal ended it)
        std::string standardOutput;  // as printed
        std::string standardError;   // decoded as UTF-8: "" when it is not valid UTF-8
    };

    StatusCommand() = delete;

    // Blocks until the tool exits; both outputs are collected while it runs, so a large
    // output cannot stall it. No time-out of its own. Throws std::system_error, the
    // launch error unchanged, when the tool cannot be started.
    static Result run(const std::string& executable);
};

}  // namespace orvanta
