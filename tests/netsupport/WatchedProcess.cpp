#include "netsupport/WatchedProcess.h"

#include "support/TestSupport.h"

namespace orvanta::test {

WatchedProcess::WatchedProcess(const std::string& executable, const std::vector<std::string>& arguments) {
    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::stream;
    options.onOutput = [output = output_](std::string chunk) {
        std::lock_guard lock(output->mutex);
        output->text += chunk;
    };
    process_ = Subprocess::launch(executable, arguments, std::move(options));
}

WatchedProcess::~WatchedProcess() { stop(); }

std::string WatchedProcess::output() const {
    std::lock_guard lock(output_->mutex);
    return output_->text;
}

bool WatchedProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    // A process that has ended writes no more.
    eventually([&] { return output().find(text) != std::string::npos || !isRunning(); }, timeout);
    return output().find(text) != std::string::npos;
}

int WatchedProcess::stop() {
    process_->terminate();
    if (!process_->waitUntilExit(std::chrono::seconds(20))) return Subprocess::unknownStatus;
    return process_->terminationStatus();
}

}  // namespace orvanta::test
