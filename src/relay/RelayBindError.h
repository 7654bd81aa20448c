#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace orvanta {

// Thrown by a relay's startBlocking() when its listener neither came up nor failed in time.
struct RelayBindError : std::exception {
    enum class Code { timedOut };

    explicit RelayBindError(Code code = Code::timedOut) noexcept : code(code) {}

    // The case name: "timedOut".
    const char* what() const noexcept override;

    friend bool operator==(const RelayBindError& a, const RelayBindError& b) noexcept { return a.code == b.code; }

    Code code;
};

}  // namespace orvanta

template <>
struct std::hash<orvanta::RelayBindError> {
    std::size_t operator()(const orvanta::RelayBindError& error) const noexcept {
        return std::hash<int>()(static_cast<int>(error.code));
    }
};
