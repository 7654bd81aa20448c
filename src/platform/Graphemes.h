#pragma once

#include <cstddef>
#include <string_view>

namespace orvanta {

// User-perceived characters (extended grapheme clusters) of UTF-8 text, as ICU counts
// them; a byte that is not UTF-8 counts as one character. Should ICU fail, count() gives
// the bytes and first() and last() the whole text.
class Graphemes {
public:
    Graphemes() = delete;

    static std::size_t count(std::string_view utf8);
    // The first `count` characters (all of the text when it has no more).
    static std::string_view first(std::string_view utf8, std::size_t count);
    // The last `count` characters (all of the text when it has no more).
    static std::string_view last(std::string_view utf8, std::size_t count);
};

}  // namespace orvanta
