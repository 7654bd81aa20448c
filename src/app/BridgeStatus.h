#pragma once

#include <iosfwd>
#include <map>
#include <string>

namespace orvanta {

// What every view shows for one profile's bridge: off, pairing (starting), on (relays bound,
// proxy registered) or error with the message worded for the user. A profile without an
// entry counts as off. Equal when the case and, for error, the text are equal.
class BridgeStatus {
public:
    enum class Case { off, pairing, on, error };

    BridgeStatus() = default;
    static BridgeStatus off() { return BridgeStatus(Case::off, {}); }
    static BridgeStatus pairing() { return BridgeStatus(Case::pairing, {}); }
    static BridgeStatus on() { return BridgeStatus(Case::on, {}); }
    static BridgeStatus error(std::string message) { return BridgeStatus(Case::error, std::move(message)); }

    Case kind() const noexcept { return case_; }
    bool isError() const noexcept { return case_ == Case::error; }
    // A bridge counts as running, and its switch shows on, while pairing or on.
    bool isRunning() const noexcept { return case_ == Case::pairing || case_ == Case::on; }
    // The error's message; empty for the other cases.
    const std::string& errorMessage() const noexcept { return text_; }

    // On if any is on, else pairing if any is, else the first error in map order, else off.
    static BridgeStatus overall(const std::map<std::string, BridgeStatus>& statusByProfileID);

    bool operator==(const BridgeStatus&) const = default;

private:
    BridgeStatus(Case kind, std::string text) : case_(kind), text_(std::move(text)) {}

    Case case_ = Case::off;
    std::string text_;
};

// "off", "pairing", "on", or "error(" message ")": the diagnostics texts' words.
std::string toString(const BridgeStatus& status);
std::ostream& operator<<(std::ostream& stream, const BridgeStatus& status);

}  // namespace orvanta
