#pragma once

#include <sys/types.h>

#include <filesystem>

namespace orvanta {

// A folder that only its user can write to: what the app keeps its profiles, its log and
// its single-instance socket in. Another user who could write there could plant profiles
// or take the socket's place.
class PrivateFolder {
public:
    enum class Outcome {
        ready,                 // the user's own, 0700 or without group and other write bits
        belongsToAnotherUser,  // left alone; the app must not use it
        unusable,              // missing and not creatable, or not a folder; `error` says why
    };
    struct Result {
        Outcome outcome = Outcome::ready;
        int error = 0;
    };

    // Creates the folder and any missing parents 0700. An existing one of `owner`'s with
    // group or other write bits is set to 0700. A folder owned by another user, or a link
    // to a folder that another user made, is refused.
    static Result prepare(const std::filesystem::path& folder, uid_t owner);
    // Creates the folder and any missing parents 0700; an existing one is no error and is
    // left as it is. Whether it worked shows when the folder is used.
    static void create(const std::filesystem::path& folder);
};

}  // namespace orvanta
