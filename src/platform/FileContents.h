#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// The whole file, read through to its end; none when it cannot be opened or read, with
// errno telling why.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace orvanta
