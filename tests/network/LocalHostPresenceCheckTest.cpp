#include "network/LocalHostPresenceCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes label(const std::string& text) {
    Bytes bytes{static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes name(std::initializer_list<std::string> labels) {
    Bytes bytes;
    for (const auto& text : labels) {
        const auto encoded = label(text);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    bytes.push_back(0);
    return bytes;
}

TEST(LocalHostPresenceCheckTest, QueryIsOneQuestionOfTypeAnyAskingForAUnicastReply) {
    const auto query = LocalHostPresenceCheck::makeQuery("Phone.local.");
    ASSERT_TRUE(query);
    EXPECT_NE(query->transactionID, 0);
    Bytes expected{static_cast<std::uint8_t>(query->transactionID >> 8),
                   static_cast<std::uint8_t>(query->transactionID & 0xFF),
                   0,
                   0,
                   0,
                   1,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0};
    const auto question = name({"phone", "local"});
    expected.insert(expected.end(), question.begin(), question.end());
    expected.insert(expected.end(), {0x00, 0xFF, 0x80, 0x01});
    EXPECT_EQ(query->packet, expected);
}

TEST(LocalHostPresenceCheckTest, QuestionNames) {
    struct Case {
        std::string host;
        std::optional<Bytes> name;  // none: no query, so the host counts as present
    };
    const std::string label63(63, 'x');
    std::string accented64;
    for (int i = 0; i < 32; ++i) accented64 += "\xC3\xA9";  // é: two bytes each
    const Case cases[] = {
        {"Anas-iPhone7.Local.", name({"anas-iphone7", "local"})},  // 12 and 5 bytes
        {"anas-iphone7.local", name({"anas-iphone7", "local"})},
        {"a..b", name({"a", "b"})},
        {".a.", name({"a"})},
        {"..", Bytes{0}},
        {"", std::nullopt},
        {".", std::nullopt},
        {label63 + ".local", name({label63, "local"})},
        {label63 + "x.local", std::nullopt},
        // Labels are limited in bytes, not characters: 32 two-byte letters are 64 bytes.
        {accented64 + ".local", std::nullopt},
        // Full lower-case mapping: Ä → ä, and İ → i followed by a combining dot.
        {"\xC3\x84pfel.local", name({"\xC3\xA4pfel", "local"})},
        {"\xC4\xB0phone", name({"i\xCC\x87phone"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("host \"" + c.host + "\"");
        const auto query = LocalHostPresenceCheck::makeQuery(c.host);
        ASSERT_EQ(query.has_value(), c.name.has_value());
        if (!query) continue;
        const Bytes questionName(query->packet.begin() + 12, query->packet.end() - 4);
        EXPECT_EQ(questionName, *c.name);
    }
}

TEST(LocalHostPresenceCheckTest, UnencodableNamesCountAsPresent) {
    EXPECT_TRUE(LocalHostPresenceCheck::isHostCurrentlyPresent("", 60));
    EXPECT_TRUE(LocalHostPresenceCheck::isHostCurrentlyPresent(std::string(64, 'a') + ".local", 60));
}

}  // namespace
}  // namespace orvanta
