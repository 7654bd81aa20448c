#include "app/UserFacingConnectionError.h"

#include "platform/Graphemes.h"
#include "platform/UnicodeCase.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace orvanta::UserFacingConnectionError {

namespace {

bool contains(const std::string& text, const char* phrase) { return text.find(phrase) != std::string::npos; }

bool isWhiteSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

// Removes the first match of \s*\[[^\]]*\] : white space, then a bracketed part.
icu::UnicodeString withoutFirstBracketedPart(const icu::UnicodeString& text) {
    const int32_t length = text.length();
    for (int32_t open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        const int32_t close = text.indexOf(u']', open + 1);
        if (close < 0) return text;  // no later '[' can close either
        int32_t begin = open;
        while (begin > 0) {
            const UChar32 previous = text.char32At(begin - 1);
            if (!isWhiteSpace(previous)) break;
            begin -= U16_LENGTH(previous);
        }
        icu::UnicodeString result(text, 0, begin);
        result.append(text, close + 1, length - close - 1);
        return result;
    }
    return text;
}

icu::UnicodeString trimmed(const icu::UnicodeString& text) {
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && isWhiteSpace(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!isWhiteSpace(text.char32At(previous))) break;
        end = previous;
    }
    return icu::UnicodeString(text, begin, end - begin);
}

std::string fallback(const std::string& raw) {
    std::string text;
    trimmed(withoutFirstBracketedPart(icu::UnicodeString::fromUTF8(raw))).toUTF8String(text);
    if (Graphemes::count(text) > 160) return std::string(Graphemes::first(text, 157)) + "\u2026";
    if (!text.empty()) return text;
    return "Something went wrong while connecting.";
}

}  // namespace

std::string message(const std::string& rawError, const std::string& providerDisplayName) {
    const std::string lower = UnicodeCase::lowercased(rawError);
    const std::string& provider = providerDisplayName;

    if (contains(lower, "still live on the local network"))
        return "The device is still on this computer's local network. Move it to a different Wi\u2011Fi before "
               "bridging. "
               "Cellular won't work.";
    if (contains(lower, "could not read local ip")) return "Couldn't determine this computer's network address.";
    if (contains(lower, "none of the device") && contains(lower, "responded"))
        return "Couldn't reach the device. Confirm " + provider + " is connected on the iPhone.";
    if (contains(lower, "isn't exposing remotepairingd") ||
        (contains(lower, "no remotepairing") && contains(lower, "path is healthy")))
        return "Wireless debugging isn't available over " + provider +
               ". On the iPhone, check Settings \u2192 Developer \u2192 Wireless Debugging.";
    if (contains(lower, "refused the connection") || contains(lower, "port may have changed"))
        return "The device's debugging port may have changed. Try Scan port.";
    if (contains(lower, "not speaking the remotepairing") || contains(lower, "not speaking remotepairing"))
        return "Reached the device, but not on the wireless debugging port. Try Scan port.";
    if (contains(lower, "not responding"))
        return "The device isn't responding. Confirm " + provider + " is connected on the iPhone.";
    if (contains(lower, "address already in use") || contains(lower, "posixerrorcode"))
        return "A required local port is busy. Try again, or restart Orvanta.";
    if (contains(lower, "control channel") && contains(lower, "failed"))
        return "The connection to the device was interrupted.";
    if (contains(lower, "no remotepairing service found"))
        return "Couldn't find wireless debugging on the device. Confirm " + provider + " is connected on the iPhone.";
    return fallback(rawError);
}

}  // namespace orvanta::UserFacingConnectionError
