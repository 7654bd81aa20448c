#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::test {

// Sets or removes environment variables for as long as it lives (for the code under test,
// the stand-in tools and every child started meanwhile: children inherit the environment),
// then puts back each variable's earlier value, or its absence. Keep it alive until the
// children that need the variables have started.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Both throw std::system_error when the environment refuses the change.
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);

    // In the order of the changes; restored in reverse, so a variable changed twice ends as it began.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace orvanta::test
