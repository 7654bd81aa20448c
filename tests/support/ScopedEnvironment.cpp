#include "support/ScopedEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace orvanta::test {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    remember(name);
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) throw std::system_error(errno, std::generic_category(), name);
}

void ScopedEnvironment::unset(const std::string& name) {
    remember(name);
    if (::unsetenv(name.c_str()) != 0) throw std::system_error(errno, std::generic_category(), name);
}

void ScopedEnvironment::remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

}  // namespace orvanta::test
