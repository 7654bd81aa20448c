#include "meshvpn/StatusCommand.h"

#include "platform/Subprocess.h"

namespace orvanta {

StatusCommand::Result StatusCommand::run(const std::string& executable) {
    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::collect;
    options.standardError = Subprocess::Output::collect;
    const auto tool = Subprocess::launch(executable, {"status", "--json"}, std::move(options));

    Result result;
    // Blocks until the tool has exited and both pipes are drained.
    result.status = tool->waitUntilExit();
    result.standardOutput = tool->standardOutput();
    result.standardError = tool->standardError();
    if (!isValidUtf8(result.standardError)) result.standardError.clear();
    return result;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool StatusCommand::isValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t point;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace orvanta
