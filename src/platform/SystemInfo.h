#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// What the diagnostics texts say about the machine, as this platform names it.
class SystemInfo {
public:
    SystemInfo() = delete;

    // The operating system's human-readable version: os-release's PRETTY_NAME, else the
    // kernel's name and release.
    static std::string operatingSystemVersion(const std::filesystem::path& osRelease = "/etc/os-release");
    // The computer's user-visible name: machine-info's PRETTY_HOSTNAME, else the host
    // name; none when neither is set.
    static std::optional<std::string> computerName(const std::filesystem::path& machineInfo = "/etc/machine-info");

    // The label of the version line ("OS") and the name used when computerName() gives
    // none ("Computer").
    static std::string operatingSystemLabel();
    static std::string fallbackComputerName();

    // The value of KEY=value in a shell-style assignment file (os-release, machine-info):
    // quotes removed and backslash escapes undone; none when the key is absent.
    static std::optional<std::string> assignedValue(std::string_view fileText, std::string_view key);
};

}  // namespace orvanta
