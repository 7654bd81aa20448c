#include "meshvpn/StatusCommand.h"

#include "platform/Subprocess.h"
#include "platform/Utf8.h"

namespace orvanta {

StatusCommand::Result StatusCommand::run(const std::string& executable, const Limits& limits) {
    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::collect;
    options.standardError = Subprocess::Output::collect;
    options.outputLimit = limits.maxOutputBytes;
    options.timeLimit = limits.timeout;
    const auto tool = Subprocess::launch(executable, {"status", "--json"}, std::move(options));

    Result result;
    // Blocks until the tool has exited (or been killed) and both pipes are drained.
    result.status = tool->waitUntilExit();
    if (tool->outputLimitExceeded() || tool->timedOut()) {
        // What it printed is cut off; its own standard error gives way to the reason.
        result.stopped = true;
        result.standardError =
            tool->outputLimitExceeded() ? outputLimitText(limits.maxOutputBytes) : timeoutText(limits.timeout);
        return result;
    }
    result.standardOutput = tool->standardOutput();
    result.standardError = tool->standardError();
    if (!Utf8::isValid(result.standardError)) result.standardError.clear();
    return result;
}

StatusCommand::Result StatusCommand::run(const std::string& executable) { return run(executable, Limits{}); }

std::string StatusCommand::outputLimitText(std::size_t maxOutputBytes) {
    constexpr std::size_t kib = 1024, mib = 1024 * kib;
    std::string amount;
    if (maxOutputBytes != 0 && maxOutputBytes % mib == 0)
        amount = std::to_string(maxOutputBytes / mib) + " MiB";
    else if (maxOutputBytes != 0 && maxOutputBytes % kib == 0)
        amount = std::to_string(maxOutputBytes / kib) + " KiB";
    else
        amount = std::to_string(maxOutputBytes) + " bytes";
    return "printed more than " + amount;
}

std::string StatusCommand::timeoutText(std::chrono::milliseconds timeout) {
    if (timeout.count() % 1000 == 0) return "timed out after " + std::to_string(timeout.count() / 1000) + " s";
    return "timed out after " + std::to_string(timeout.count()) + " ms";
}

}  // namespace orvanta
