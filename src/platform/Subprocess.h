#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvanta {

// A child process started by absolute path with an argument vector: no shell, no PATH
// search. Standard input is the null device; the child inherits no descriptor but 0-2.
// One monitor thread per child collects its output while it runs (so an output larger
// than a pipe never stalls it) and reaps it, also when nobody waits: dropping the
// Subprocess neither kills nor leaks the child. A run may be bounded in output and in
// time; the monitor kills a child that goes past either.
class Subprocess {
public:
    enum class Output {
        discard,  // the null device
        collect,  // kept, readable after waitUntilExit()
        stream,   // handed to Options::onOutput as it arrives (standard output only)
    };

    struct Options {
        Output standardOutput = Output::discard;
        Output standardError = Output::discard;  // discard or collect
        // For Output::stream: called on the monitor thread with each chunk read, then once
        // with an empty chunk when the output has ended. Hop to your own queue from here.
        std::function<void(std::string chunk)> onOutput;
        // The most bytes collected (Output::collect, both outputs together); a child that
        // prints more is killed and outputLimitExceeded() is true. 0: no bound.
        std::size_t outputLimit = 0;
        // The longest the child may run; past it the child is killed and timedOut() is
        // true. Zero: no bound.
        std::chrono::milliseconds timeLimit{0};
    };

    // Throws std::system_error with the launch error when the child cannot be started,
    // std::invalid_argument for a path that is not absolute.
    static std::unique_ptr<Subprocess> launch(const std::string& executable, const std::vector<std::string>& arguments,
                                              Options options);
    static std::unique_ptr<Subprocess> launch(const std::string& executable, const std::vector<std::string>& arguments);

    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    ~Subprocess();

    pid_t pid() const noexcept;
    bool isRunning() const;

    // Sends SIGTERM unless the child has already exited; never signals a reused identifier.
    void terminate();
    // Sends SIGKILL unless the child has already exited.
    void kill();
    // Blocks until the child has exited and its collected output is complete; returns
    // terminationStatus().
    int waitUntilExit();
    // Like waitUntilExit() but gives up after the time-out; true when the child has exited.
    bool waitUntilExit(std::chrono::milliseconds timeout);

    // Exit code, or the signal number when terminatedBySignal(); valid after exit.
    // unknownStatus when the exit status could not be read (see exitStatusKnown()).
    int terminationStatus() const;
    bool terminatedBySignal() const;
    // False when the child exited but its status was taken before us: with SIGCHLD ignored
    // the kernel reaps children itself. Never a success.
    bool exitStatusKnown() const;
    static constexpr int unknownStatus = -1;

    // The monitor killed the child for going past Options::outputLimit or timeLimit.
    bool outputLimitExceeded() const;
    bool timedOut() const;

    // Collected output (Output::collect); complete once the child has exited.
    std::string standardOutput() const;
    std::string standardError() const;

    // Stops delivery to Options::onOutput; chunks read afterwards are dropped.
    void detachOutputHandler();

    struct State;

private:
    explicit Subprocess(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace orvanta
