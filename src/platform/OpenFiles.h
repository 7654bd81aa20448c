#pragma once

#include <cstddef>
#include <optional>

namespace orvanta {

// The process's open-files budget: the soft limit on descriptors and how many it holds.
class OpenFiles {
public:
    OpenFiles() = delete;

    // The soft limit; none when there is no limit.
    static std::optional<std::size_t> softLimit();
    // The descriptors the process holds now; none where they cannot be counted. With no
    // descriptor left to count them with, every one is in use: the soft limit.
    static std::optional<std::size_t> inUse();
};

}  // namespace orvanta
