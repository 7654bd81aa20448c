#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test {

// What a stand-in tool in tests/tools writes when it starts (dns-sd-proxy, log-stream): its
// process id, then its arguments, each ended by a NUL byte.
struct StandInRecord {
    pid_t pid = 0;
    std::vector<std::string> arguments;

    // The record in the file; nullopt while there is none (no file, no process id yet).
    static std::optional<StandInRecord> read(const std::filesystem::path& path);
};

// The NUL-ended fields of a file, in order; a last piece without its NUL is left out.
std::vector<std::string> nulEndedFields(const std::filesystem::path& path);

}  // namespace orvanta::test
