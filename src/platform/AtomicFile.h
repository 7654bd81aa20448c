#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace orvanta {

// Replaces a file's contents so that a reader sees the old bytes or the new, never a part:
// a temporary file beside the target, flushed to disk, then renamed over it.
class AtomicFile {
public:
    // Throws std::system_error ("Couldn't write " + target) when any step fails; the
    // target is then as it was and no temporary file is left.
    static void write(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);
};

}  // namespace orvanta
