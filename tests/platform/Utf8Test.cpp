#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

TEST(Utf8Test, ValidityAndCutOffTail) {
    struct Case {
        std::string bytes;
        bool valid;              // isValid of the whole
        bool validBeforeTail;    // scan().valid
        std::size_t tailLength;  // scan().tailLength
    };
    const Case cases[] = {
        {"", true, true, 0},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB1", true, true, 0},
        {"\xF4\x8F\xBF\xBF", true, true, 0},    // U+10FFFF, the last code point
        {"\xC0\xAF", false, false, 0},          // overlong two-byte "/"
        {"\xE0\x80\xAF", false, false, 0},      // overlong three-byte
        {"\xF0\x80\x80\xAF", false, false, 0},  // overlong four-byte
        {"\xED\xA0\x80", false, false, 0},      // surrogate U+D800
        {"\xF4\x90\x80\x80", false, false, 0},  // U+110000
        {"\xF5\x80\x80\x80", false, false, 0},
        {"a\xFF"
         "b",
         false, false, 0},
        {"\xA9", false, false, 0},          // a continuation byte on its own
        {"a\xC3", false, true, 1},          // cut off after 1 of 2 bytes
        {"a\xE2\x82", false, true, 2},      // 2 of 3
        {"a\xF0\x9F\x93", false, true, 3},  // 3 of 4
        {"a\xF0", false, true, 1},
        {"\xFF\xC3", false, false, 1},   // invalid, then a cut-off character
        {"a\xE0\x80", false, false, 0},  // a cut-off start that is already overlong
        {"a\xED\xA0", false, false, 0},  // ... or a surrogate
        {"a\xC3"
         "b",
         false, false, 0},  // not at the end: no tail
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(Utf8::isValid(c.bytes), c.valid);
        const Utf8::Scan scan = Utf8::scan(c.bytes);
        EXPECT_EQ(scan.valid, c.validBeforeTail);
        EXPECT_EQ(scan.tailLength, c.tailLength);
    }
}

}  // namespace
}  // namespace orvanta
