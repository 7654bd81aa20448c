#pragma once

#include <iosfwd>
#include <string>

namespace orvanta {

// Where a bridge is: idle (not started, or stopped), pairing (starting), active (relays
// bound, proxy registered, watcher running) or error with an English sentence.
// Equal when the case and, for error, the text are equal.
class ProxyBridgeState {
public:
    enum class Case { idle, pairing, active, error };

    ProxyBridgeState() = default;
    static ProxyBridgeState idle() { return ProxyBridgeState(Case::idle, {}); }
    static ProxyBridgeState pairing() { return ProxyBridgeState(Case::pairing, {}); }
    static ProxyBridgeState active() { return ProxyBridgeState(Case::active, {}); }
    static ProxyBridgeState error(std::string text) { return ProxyBridgeState(Case::error, std::move(text)); }

    Case kind() const noexcept { return case_; }
    bool isError() const noexcept { return case_ == Case::error; }
    // The error's sentence; empty for the other cases.
    const std::string& errorText() const noexcept { return text_; }

    bool operator==(const ProxyBridgeState&) const = default;

private:
    ProxyBridgeState(Case kind, std::string text) : case_(kind), text_(std::move(text)) {}

    Case case_ = Case::idle;
    std::string text_;
};

// "idle", "pairing", "active", or "error(" text ")": for logs and test output.
std::string toString(const ProxyBridgeState& state);
std::ostream& operator<<(std::ostream& stream, const ProxyBridgeState& state);

}  // namespace orvanta
