#pragma once

#include <cstddef>
#include <string_view>

namespace orvanta {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
class Utf8 {
public:
    Utf8() = delete;

    static bool isValid(std::string_view bytes);

    struct Scan {
        bool valid = true;           // whether the bytes before the tail are well-formed
        std::size_t tailLength = 0;  // 1 to 3 bytes of a character cut off by the end, else 0
    };

    // For text read in pieces: a read may stop inside a character. The tail is the start
    // of a well-formed sequence that runs past the end; it is found whether or not the
    // bytes before it are valid, so the caller decides what becomes of it then.
    static Scan scan(std::string_view bytes);
};

}  // namespace orvanta
