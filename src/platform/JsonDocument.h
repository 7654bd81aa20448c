#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace orvanta {

// Reads JSON that comes from outside: files, tools' output, servers' answers. Every such
// read goes through here, so each one has the same bound on nesting: a document nested
// deeper than anything this app reads is broken or hostile, and stopping at the bound
// keeps a megabyte of "[" from costing gigabytes.
class JsonDocument {
public:
    // Arrays and objects may nest this deep; one level more fails the document.
    static constexpr int maxDepth = 64;

    // Throws JsonDocumentError for invalid JSON, a number the parser cannot hold, or
    // nesting deeper than maxDepth.
    static nlohmann::json parse(std::string_view text);
};

// What JsonDocument::parse throws. what() is the parser's message without its
// "[json.exception.…] " tag, e.g. "parse error at line 1, column 1: syntax error …", or
// "nested deeper than 64 levels".
class JsonDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvanta
