#pragma once

#include "platform/Subprocess.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta::test {

// A long-running child (a daemon, a browser) whose standard output the test reads as it
// comes. Ended with SIGTERM when the object goes.
class WatchedProcess {
public:
    // Throws std::system_error when it cannot be started.
    WatchedProcess(const std::string& executable, const std::vector<std::string>& arguments);
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;

    std::string output() const;
    // Whether the output holds the text by then (or by the process's end).
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    bool isRunning() const { return process_->isRunning(); }
    pid_t pid() const { return process_->pid(); }
    // SIGTERM, then waits for the end; the exit status, as Subprocess gives it.
    int stop();

private:
    struct Output {
        mutable std::mutex mutex;
        std::string text;
    };
    std::shared_ptr<Output> output_ = std::make_shared<Output>();
    std::unique_ptr<Subprocess> process_;
};

}  // namespace orvanta::test
