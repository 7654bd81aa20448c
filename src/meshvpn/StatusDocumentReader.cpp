#include "meshvpn/StatusDocumentReader.h"

#include "meshvpn/StatusDocumentError.h"
#include "platform/JsonDocument.h"

namespace orvanta {

namespace {

using nlohmann::json;

const json* present(const json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

[[noreturn]] void wrongType(std::string_view key, const std::string& where, const char* expected, const json& value) {
    throw StatusDocumentError("Expected " + std::string(expected) + " for \"" + std::string(key) + "\" in " + where +
                              ", found " + value.type_name() + ".");
}

}  // namespace

json StatusDocumentReader::parse(const std::string& text) {
    json document;
    try {
        document = JsonDocument::parse(text);
    } catch (const JsonDocumentError& error) {
        throw StatusDocumentError("The output is not valid JSON (" + std::string(error.what()) + ").");
    }
    if (!document.is_object())
        throw StatusDocumentError(std::string("Expected an object at the top level, found ") + document.type_name() +
                                  ".");
    return document;
}

const json* StatusDocumentReader::optionalObject(const json& object, std::string_view key, const std::string& where) {
    const json* value = present(object, key);
    if (value && !value->is_object()) wrongType(key, where, "an object", *value);
    return value;
}

const json* StatusDocumentReader::optionalArray(const json& object, std::string_view key, const std::string& where) {
    const json* value = present(object, key);
    if (value && !value->is_array()) wrongType(key, where, "an array", *value);
    return value;
}

std::optional<std::string> StatusDocumentReader::optionalString(const json& object, std::string_view key,
                                                                const std::string& where) {
    const json* value = present(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key, where, "a string", *value);
    return value->get<std::string>();
}

std::string StatusDocumentReader::requiredString(const json& object, std::string_view key, const std::string& where) {
    auto value = optionalString(object, key, where);
    if (!value) throw StatusDocumentError("Missing \"" + std::string(key) + "\" in " + where + ".");
    return std::move(*value);
}

std::optional<bool> StatusDocumentReader::optionalBool(const json& object, std::string_view key,
                                                       const std::string& where) {
    const json* value = present(object, key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) wrongType(key, where, "a Boolean", *value);
    return value->get<bool>();
}

std::optional<std::vector<std::string>> StatusDocumentReader::optionalStringArray(const json& object,
                                                                                  std::string_view key,
                                                                                  const std::string& where) {
    const json* value = optionalArray(object, key, where);
    if (!value) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_string()) wrongType(key, where, "an array of strings", *value);
        strings.push_back(element.get<std::string>());
    }
    return strings;
}

std::vector<std::string> StatusDocumentReader::split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace orvanta
