#include "platform/JsonDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

std::string arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"k":)";
    text += "0";
    return text + std::string(depth, '}');
}

TEST(JsonDocumentTest, NestingStopsAt64Levels) {
    const struct {
        const char* name;
        std::string text;
        bool decodes;
    } cases[] = {
        {"64 arrays", arrays(64), true},
        {"65 arrays", arrays(65), false},
        {"64 objects", objects(64), true},
        {"65 objects", objects(65), false},
        {"arrays and objects mixed, 65 in all", "[" + objects(63).replace(63 * 5, 1, arrays(1)) + "]", false},
        {"many shallow siblings",
         "[" +
             [] {
                 std::string text;
                 for (int i = 0; i < 1000; ++i) text += (i ? "," : "") + arrays(63);
                 return text;
             }() +
             "]",
         true},
        {"brackets inside strings do not nest", R"([")" + std::string(1000, '[') + R"("])", true},
        {"a megabyte of [ stops early", std::string(1 << 20, '['), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decodes) {
            EXPECT_NO_THROW(JsonDocument::parse(c.text));
        } else {
            try {
                JsonDocument::parse(c.text);
                ADD_FAILURE() << "decoded";
            } catch (const JsonDocumentError& error) {
                EXPECT_STREQ(error.what(), "nested deeper than 64 levels");
            }
        }
    }
}

// What the parser builds is what the library's own parser builds.
TEST(JsonDocumentTest, ReadsDocumentsAsTheLibraryDoes) {
    for (const std::string text :
         {R"({"a":[1,-2,18446744073709551615,2.5,true,false,null,"x\u00e9"],"b":{},"c":[],"d":{"e":{"f":[[]]}}})",
          R"({"k":1,"k":2})",  // a repeated key keeps its last value
          "7", R"("text")", "null"}) {
        EXPECT_EQ(JsonDocument::parse(text), nlohmann::json::parse(text)) << text;
    }
    for (const std::string text : {"", "[1,]", "{\"a\":1} trailing", "[1e400]"}) {
        EXPECT_THROW(JsonDocument::parse(text), JsonDocumentError) << text;
    }
}

}  // namespace
}  // namespace orvanta
