#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

// The packing tool failed: its exit status and what it said (or a sentence naming the
// status when it said nothing readable).
class DiagnosticsZipError : public std::runtime_error {
public:
    static constexpr const char* domain = "Orvanta.Diagnostics";

    DiagnosticsZipError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace orvanta
