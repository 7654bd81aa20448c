#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// The whole file, read through to its end; none when it cannot be opened or read, with
// errno telling why.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);
// The same, but a file holding more than maxBytes is not read through: none, with errno
// EFBIG.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace orvanta
