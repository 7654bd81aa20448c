#include "platform/Utf8.h"

namespace orvanta {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How a sequence that starts with `lead` must go on: its length (0 for a byte that starts
// none) and the range its second byte must fall in, which rules out overlong forms,
// surrogates and code points above U+10FFFF.
struct Lead {
    std::size_t length = 0;
    unsigned char secondMin = 0x80, secondMax = 0xBF;
};

Lead leadOf(unsigned char byte) {
    Lead lead;
    if (byte < 0x80) {
        lead.length = 1;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        lead.length = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        lead.length = 3;
        if (byte == 0xE0) lead.secondMin = 0xA0;
        if (byte == 0xED) lead.secondMax = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead.length = 4;
        if (byte == 0xF0) lead.secondMin = 0x90;
        if (byte == 0xF4) lead.secondMax = 0x8F;
    }
    return lead;
}

// How many of the bytes at `at` are right for the sequence that starts there, up to its length.
std::size_t wellFormedPrefix(const unsigned char* data, std::size_t size, std::size_t at, const Lead& lead) {
    std::size_t k = 1;
    for (; k < lead.length && at + k < size; ++k) {
        const unsigned char byte = data[at + k];
        const bool ok = k == 1 ? byte >= lead.secondMin && byte <= lead.secondMax : isContinuation(byte);
        if (!ok) break;
    }
    return k;
}

}  // namespace

bool Utf8::isValid(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size;) {
        const Lead lead = leadOf(data[at]);
        if (lead.length == 0 || wellFormedPrefix(data, size, at, lead) != lead.length) return false;
        at += lead.length;
    }
    return true;
}

Utf8::Scan Utf8::scan(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t tail = 0;
    // A lead byte is never inside another sequence, so the last one within reach of the
    // end is where a cut-off character would begin.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const std::size_t at = size - back;
        if (isContinuation(data[at])) continue;
        const Lead lead = leadOf(data[at]);
        if (lead.length > back && wellFormedPrefix(data, size, at, lead) == back) tail = back;
        break;
    }
    return {isValid(bytes.substr(0, size - tail)), tail};
}

}  // namespace orvanta
