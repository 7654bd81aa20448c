#include "meshvpn/tailscale/TailscaleClientError.h"

#include <cstdio>
#include <utility>

namespace orvanta {

namespace {

// A text value as a quoted literal, so that a message with quotes or line breaks still
// reads as one value.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u{%x}",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    result += escape;
                } else {
                    result += c;
                }
        }
    }
    return result + "\"";
}

}  // namespace

TailscaleClientError TailscaleClientError::processFailed(std::int32_t status, std::string standardError) {
    std::string description =
        "processFailed(status: " + std::to_string(status) + ", stderr: " + quoted(standardError) + ")";
    return TailscaleClientError(Kind::processFailed, std::move(description),
                                {.status = status, .standardError = std::move(standardError)});
}

TailscaleClientError TailscaleClientError::decodingFailed(const std::exception& underlying) {
    return TailscaleClientError(Kind::decodingFailed, std::string("decodingFailed(") + underlying.what() + ")",
                                {.underlyingError = underlying.what()});
}

TailscaleClientError TailscaleClientError::binaryNotFound() {
    return TailscaleClientError(Kind::binaryNotFound, "binaryNotFound");
}

}  // namespace orvanta
