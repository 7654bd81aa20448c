#include "logging/LenientUtf8.h"

#include "platform/Graphemes.h"
#include "platform/Utf8.h"

namespace orvanta {
namespace {

// Length of the well-formed sequence at `at`, or 0 when the bytes there are ill-formed;
// `invalid` then holds the length of the maximal subpart to replace (at least 1).
std::size_t sequenceLength(std::string_view bytes, std::size_t at, std::size_t& invalid) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    invalid = 1;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return 0;
        const unsigned char next = byte(at + i);
        const bool ok = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!ok) return 0;
        invalid = i + 1;
    }
    return length;
}

}  // namespace

std::string LenientUtf8::sanitized(std::string_view bytes) {
    if (Utf8::isValid(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 16);
    for (std::size_t at = 0, invalid = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at, invalid);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            at += invalid;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

std::string_view LenientUtf8::lastGraphemeClusters(std::string_view text, std::size_t count) {
    return Graphemes::last(text, count);
}

}  // namespace orvanta
