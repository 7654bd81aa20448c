#include "support/StandInRecord.h"

#include "support/TestSupport.h"

#include <cstdlib>

namespace orvanta::test {

std::vector<std::string> nulEndedFields(const std::filesystem::path& path) {
    const std::string contents = readFile(path);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = contents.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(contents.substr(start, end - start));
    return fields;
}

std::optional<StandInRecord> StandInRecord::read(const std::filesystem::path& path) {
    const std::vector<std::string> fields = nulEndedFields(path);
    if (fields.empty() || fields.front().empty()) return std::nullopt;
    return StandInRecord{static_cast<pid_t>(std::stol(fields.front())), {fields.begin() + 1, fields.end()}};
}

}  // namespace orvanta::test
