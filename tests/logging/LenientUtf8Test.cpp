#include "logging/LenientUtf8.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(LenientUtf8Test, IllFormedSequencesBecomeOneReplacementEach) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x93\xB1", "caf\xC3\xA9 \xF0\x9F\x93\xB1"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r},  // truncated at the end
        {"\xE2\x82"
         "x",
         r + "x"},                            // one maximal subpart, one replacement
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(input));
        EXPECT_EQ(LenientUtf8::sanitized(input), expected);
        EXPECT_EQ(Utf8::isValid(input), input == expected);
        EXPECT_TRUE(Utf8::isValid(LenientUtf8::sanitized(input)));
    }
}

TEST(LenientUtf8Test, LastGraphemeClustersKeepsWholeCharacters) {
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // one flag from two regional indicators
    EXPECT_EQ(LenientUtf8::lastGraphemeClusters("abc" + flag + "\r\n", 2), flag + "\r\n");
    EXPECT_EQ(LenientUtf8::lastGraphemeClusters("abc", 3), "abc");
    EXPECT_EQ(LenientUtf8::lastGraphemeClusters("abc", 10), "abc");
    EXPECT_EQ(LenientUtf8::lastGraphemeClusters("abc", 0), "");
}

}  // namespace
}  // namespace orvanta
