#include "platform/JsonDocument.h"

#include <string>

namespace orvanta {

nlohmann::json JsonDocument::parse(std::string_view text) {
    using nlohmann::json;
    // The parser tells the callback how many arrays and objects enclose each one it
    // opens; the first one too deep ends the parse there.
    struct TooDeep {};
    const json::parser_callback_t bounded = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text, bounded);
    } catch (const TooDeep&) {
        throw JsonDocumentError("nested deeper than " + std::to_string(maxDepth) + " levels");
    } catch (const json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error ...", or
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'": a number the
        // parser cannot hold is as unreadable as broken syntax.
        std::string message = error.what();
        if (const auto end = message.find("] "); message.starts_with("[json.exception.") && end != std::string::npos)
            message.erase(0, end + 2);
        throw JsonDocumentError(message);
    }
}

}  // namespace orvanta
