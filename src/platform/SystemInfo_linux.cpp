#include "platform/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace orvanta {

namespace {

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> nonEmptyValue(const std::filesystem::path& path, std::string_view key) {
    const auto text = readText(path);
    if (!text) return std::nullopt;
    auto value = SystemInfo::assignedValue(*text, key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string SystemInfo::operatingSystemVersion(const std::filesystem::path& osRelease) {
    if (auto pretty = nonEmptyValue(osRelease, "PRETTY_NAME")) return *pretty;
    utsname names{};
    if (::uname(&names) == 0) return std::string(names.sysname) + " " + names.release;
    return "Linux";
}

std::optional<std::string> SystemInfo::computerName(const std::filesystem::path& machineInfo) {
    if (auto pretty = nonEmptyValue(machineInfo, "PRETTY_HOSTNAME")) return pretty;
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return std::string(host);
    return std::nullopt;
}

std::string SystemInfo::operatingSystemLabel() { return "OS"; }

std::string SystemInfo::fallbackComputerName() { return "Computer"; }

// os-release(5): `KEY=value`, the value optionally in single or double quotes, with
// backslash escapes for ", \, $ and ` inside double quotes; lines starting with # are comments.
std::optional<std::string> SystemInfo::assignedValue(std::string_view fileText, std::string_view key) {
    std::optional<std::string> found;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        fileText = end == std::string_view::npos ? std::string_view{} : fileText.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;

        std::string_view raw = line.substr(key.size() + 1);
        std::string value;
        char quote = 0;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
                value += raw[++i];
            } else {
                value += c;
            }
        }
        found = std::move(value);  // the last assignment wins, as in the shell
    }
    return found;
}

}  // namespace orvanta
