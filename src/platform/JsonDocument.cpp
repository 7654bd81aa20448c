#include "platform/JsonDocument.h"

#include <string>
#include <utility>
#include <vector>

namespace orvanta {
namespace {

using nlohmann::json;

// Builds the document from the parser's events, as the library's own builder does, and
// stops at the first array or object one level too deep. (The library's callback parser
// could bound the depth too, but it is some thirty times slower on a large tool document.)
class BoundedBuilder {
public:
    explicit BoundedBuilder(json& root) : root_(root) {}

    bool null() { return place(nullptr) != nullptr; }
    bool boolean(bool value) { return place(value) != nullptr; }
    bool number_integer(json::number_integer_t value) { return place(value) != nullptr; }
    bool number_unsigned(json::number_unsigned_t value) { return place(value) != nullptr; }
    bool number_float(json::number_float_t value, const json::string_t&) { return place(value) != nullptr; }
    bool string(json::string_t& value) { return place(std::move(value)) != nullptr; }
    bool binary(json::binary_t& value) { return place(json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    // A repeated key keeps its last value, as the library's parser does.
    bool key(json::string_t& name) {
        member_ = &(*open_.back())[name];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& error) {
        error_ = error.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }

private:
    // Puts a value where the document is at: the root, the next element of the open
    // array, or the member whose key came last. Pointers to open containers stay valid:
    // only the innermost one grows.
    json* place(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            open_.back()->push_back(std::move(value));
            return &open_.back()->back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool open(json&& container) {
        if (open_.size() >= static_cast<std::size_t>(JsonDocument::maxDepth)) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    json& root_;
    std::vector<json*> open_;
    json* member_ = nullptr;
    bool tooDeep_ = false;
    std::string error_;
};

}  // namespace

json JsonDocument::parse(std::string_view text) {
    json document;
    BoundedBuilder builder(document);
    if (json::sax_parse(text, &builder)) return document;
    if (builder.tooDeep()) throw JsonDocumentError("nested deeper than " + std::to_string(maxDepth) + " levels");
    // "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error ...", or
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'": a number the
    // parser cannot hold is as unreadable as broken syntax.
    std::string message = builder.error();
    if (const auto end = message.find("] "); message.starts_with("[json.exception.") && end != std::string::npos)
        message.erase(0, end + 2);
    throw JsonDocumentError(message);
}

}  // namespace orvanta
