#include "platform/UnicodeCase.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(UnicodeCaseTest, FullMappingWithTheRootLocale) {
    EXPECT_EQ(UnicodeCase::lowercased("J\xC3\x89R\xC3\x94ME-iPhone.LOCAL"), "j\xC3\xA9r\xC3\xB4me-iphone.local");
    EXPECT_EQ(UnicodeCase::uppercased("00008110-001a2b3c"), "00008110-001A2B3C");
    EXPECT_EQ(UnicodeCase::uppercased("stra\xC3\x9F"
                                      "e"),
              "STRASSE");                          // one character becomes two
    EXPECT_EQ(UnicodeCase::lowercased("I"), "i");  // not the Turkish dotless i
    EXPECT_EQ(UnicodeCase::lowercased(""), "");
}

}  // namespace
}  // namespace orvanta
