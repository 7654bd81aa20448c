#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

// UTF-8 text as the log store reads it back: leniently, so a few bad bytes in a file
// never cost the whole log. The strict check is Utf8::isValid (platform/Utf8.h).
class LenientUtf8 {
public:
    LenientUtf8() = delete;

    // The bytes with every ill-formed sequence replaced by U+FFFD (one per maximal
    // invalid subpart, as decoders in browsers and ICU do).
    static std::string sanitized(std::string_view bytes);
    // The tail of valid UTF-8 text that holds its last `count` user-perceived characters
    // (extended grapheme clusters); the whole text when it holds fewer.
    static std::string_view lastGraphemeClusters(std::string_view text, std::size_t count);
};

}  // namespace orvanta
