#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Strict, typed reads from a tool's JSON status document. A key whose value is null counts
// as absent; a present value of the wrong type throws StatusDocumentError naming the key
// and where it is. Keys nobody reads are never looked at, whatever they hold.
class StatusDocumentReader {
public:
    StatusDocumentReader() = delete;

    // The document's top-level object.
    static nlohmann::json parse(const std::string& text);

    // `where` names the object for error messages, e.g. `Peer["nodekey:1f"]`.
    static const nlohmann::json* optionalObject(const nlohmann::json& object, std::string_view key,
                                                const std::string& where);
    static const nlohmann::json* optionalArray(const nlohmann::json& object, std::string_view key,
                                               const std::string& where);
    static std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key,
                                                     const std::string& where);
    static std::string requiredString(const nlohmann::json& object, std::string_view key, const std::string& where);
    static std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key,
                                            const std::string& where);
    static std::optional<std::vector<std::string>> optionalStringArray(const nlohmann::json& object,
                                                                       std::string_view key, const std::string& where);
    // Pieces of `text` between separators, empty pieces dropped.
    static std::vector<std::string> split(std::string_view text, char separator);
};

}  // namespace orvanta
