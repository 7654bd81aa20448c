#include "app/LaunchAtLogin.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace orvanta {
namespace {

// Characters that make the freedesktop Desktop Entry rules require a quoted argument; we quote
// every path anyway, and inside the quotes only these four need a backslash.
bool needsBackslashInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// A string value's own escapes, applied after the quoting.
std::string escapeStringValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeStringValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // Not a string escape: left for the Exec quoting rules to read.
            default: out += '\\'; out += text[i];
        }
    }
    return out;
}

// Blanks around keys and values, and the carriage return of a line ended by CR LF.
std::string_view trimmedEntryText(std::string_view text) { return trimmed(text, " \t\r"); }

struct Entry {
    std::optional<std::string> exec;
    bool hidden = false;
    bool switchedOff = false;
};

// Reads the keys that decide the state from the [Desktop Entry] group, for example:
//   Exec="/usr/bin/orvanta"
//   X-GNOME-Autostart-enabled=true
Entry readEntry(const std::string& text) {
    Entry entry;
    std::istringstream lines(text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        const std::string_view view = trimmedEntryText(line);
        if (view.empty() || view.front() == '#') continue;
        if (view.front() == '[') {
            inMainGroup = view == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = view.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmedEntryText(view.substr(0, equals));
        const std::string_view value = trimmedEntryText(view.substr(equals + 1));
        if (key == "Exec")
            entry.exec = std::string(value);
        else if (key == "Hidden")
            entry.hidden = value == "true";
        else if (key == "X-GNOME-Autostart-enabled")
            entry.switchedOff = value == "false";
    }
    return entry;
}

}  // namespace

std::filesystem::path LaunchAtLogin::autostartDirectory() { return AppPaths::configurationDirectory() / "autostart"; }

std::filesystem::path LaunchAtLogin::currentExecutable() { return AppPaths::executablePath(); }

// The same desktop-file id as the installed launcher entry, so that the session treats both
// as one application.
std::string LaunchAtLogin::entryFileName() { return "app.orvanta.Orvanta.desktop"; }

std::string LaunchAtLogin::execValue(const std::filesystem::path& executable) {
    std::string quoted = "\"";
    for (char c : executable.string()) {
        if (needsBackslashInQuotes(c)) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // a literal percent sign, not a field code
    }
    quoted += '"';
    return escapeStringValue(quoted);
}

std::optional<std::string> LaunchAtLogin::programOfExecValue(const std::string& value) {
    const auto unescaped = unescapeStringValue(value);
    if (!unescaped || unescaped->empty()) return std::nullopt;
    const std::string& text = *unescaped;
    std::string program;
    std::size_t i = 0;
    if (text[0] == '"') {
        for (i = 1; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\') {
                if (i + 1 == text.size() || !needsBackslashInQuotes(text[i + 1])) return std::nullopt;
                ++i;
            }
            program += text[i];
        }
        if (i == text.size()) return std::nullopt;  // no closing quote
        ++i;
        if (i < text.size() && text[i] != ' ') return std::nullopt;
    } else {
        for (; i < text.size() && text[i] != ' '; ++i) program += text[i];
    }
    // "%%" is a literal percent sign.
    std::string literal;
    for (std::size_t j = 0; j < program.size(); ++j) {
        literal += program[j];
        if (program[j] == '%') {
            if (j + 1 == program.size() || program[j + 1] != '%') return std::nullopt;
            ++j;
        }
    }
    return literal;
}

std::string LaunchAtLogin::desktopEntry(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvanta\n"
           "Exec=" +
           execValue(executable) +
           "\n"
           "Icon=app.orvanta.Orvanta\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void LaunchAtLogin::enable() { enable(autostartDirectory(), currentExecutable()); }

void LaunchAtLogin::disable() { disable(autostartDirectory()); }

bool LaunchAtLogin::isEnabled() {
    try {
        return isEnabled(autostartDirectory(), currentExecutable());
    } catch (const std::system_error&) {
        return false;
    }
}

void LaunchAtLogin::enable(const std::filesystem::path& autostartDirectory, const std::filesystem::path& executable) {
    std::error_code error;
    std::filesystem::create_directories(autostartDirectory, error);
    if (error) throw std::system_error(error, "Could not create " + autostartDirectory.string());
    AtomicFile::write(autostartDirectory / entryFileName(), desktopEntry(executable), 0644);
}

void LaunchAtLogin::disable(const std::filesystem::path& autostartDirectory) {
    const auto path = autostartDirectory / entryFileName();
    if (::unlink(path.c_str()) == 0) return;
    // No entry (or no folder for one): already off.
    if (errno == ENOENT || errno == ENOTDIR) return;
    throwErrno(errno, "Could not remove " + path.string());
}

bool LaunchAtLogin::isEnabled(const std::filesystem::path& autostartDirectory,
                              const std::filesystem::path& executable) {
    std::ifstream in(autostartDirectory / entryFileName(), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const Entry entry = readEntry(text.str());
    if (entry.hidden || entry.switchedOff || !entry.exec) return false;
    const auto program = programOfExecValue(*entry.exec);
    return program && *program == executable.string();
}

}  // namespace orvanta
