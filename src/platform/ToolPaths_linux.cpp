#include "platform/ToolPaths.h"

#include "platform/AppPaths.h"
#include "platform/BuildInfo.h"

namespace orvanta {

namespace {

constexpr const char* kDnsSdProgram = "orvanta-dns-sd";

}  // namespace

std::string ToolPaths::defaultDnsSd() {
    try {
        return dnsSdFor(AppPaths::executablePath());
    } catch (const std::exception&) {
        // No /proc to ask: the installed place under the usual prefix.
        return (std::filesystem::path("/usr/bin") / buildinfo::helpersFromProgram / kDnsSdProgram)
            .lexically_normal()
            .string();
    }
}

std::string ToolPaths::dnsSdFor(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    const std::filesystem::path beside = folder / kDnsSdProgram;
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) return beside.string();
    return (folder / buildinfo::helpersFromProgram / kDnsSdProgram).lexically_normal().string();
}

}  // namespace orvanta
