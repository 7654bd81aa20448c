#pragma once

#include <string_view>

namespace orvanta {

// ASCII white space, as plain text formats and tool output use it.
inline constexpr std::string_view asciiWhiteSpace = " \t\n\r\v\f";

// The text without the given characters at either end.
std::string_view trimmed(std::string_view text, std::string_view characters = asciiWhiteSpace);

}  // namespace orvanta
