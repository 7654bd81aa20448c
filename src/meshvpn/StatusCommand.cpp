#include "meshvpn/StatusCommand.h"

#include "platform/Subprocess.h"
#include "platform/Utf8.h"

namespace orvanta {

StatusCommand::Result StatusCommand::run(const std::string& executable) {
    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::collect;
    options.standardError = Subprocess::Output::collect;
    const auto tool = Subprocess::launch(executable, {"status", "--json"}, std::move(options));

    Result result;
    // Blocks until the tool has exited and both pipes are drained.
    result.status = tool->waitUntilExit();
    result.standardOutput = tool->standardOutput();
    result.standardError = tool->standardError();
    if (!Utf8::isValid(result.standardError)) result.standardError.clear();
    return result;
}

}  // namespace orvanta
