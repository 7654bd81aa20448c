#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// Where a provider's command-line tool lives: a path the user chose, or the result of the
// default search. Safe to read and write from different threads.
class ToolLocation {
public:
    struct Defaults {
        std::vector<std::string> locations;  // searched in this order
        std::string fallback;                // taken when none is an executable file
    };

    // With a path, that path unchanged; without one, the default search.
    ToolLocation(std::optional<std::string> path, Defaults defaults);

    ToolLocation(const ToolLocation&) = delete;
    ToolLocation& operator=(const ToolLocation&) = delete;

    std::string path() const;
    // A non-empty path is stored unchanged (no trimming, no check); the empty text runs
    // the default search anew and stores its result.
    void setPath(std::string path);

    // The first location that is an executable file, else the fallback, whether or not
    // it exists.
    static std::string search(const Defaults& defaults);
    // An absolute path to a regular file (after following links) that the current user
    // may execute.
    static bool isExecutableFile(const std::string& path);

private:
    const Defaults defaults_;
    mutable std::mutex mutex_;
    std::string path_;
};

}  // namespace orvanta
