#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// Full Unicode case mapping (one character may become several) with the root locale, so
// the result is the same whatever the user's language. UTF-8 in, UTF-8 out.
class UnicodeCase {
public:
    UnicodeCase() = delete;

    static std::string lowercased(std::string_view text);
    static std::string uppercased(std::string_view text);
};

}  // namespace orvanta
