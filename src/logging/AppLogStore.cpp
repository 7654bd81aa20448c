#include "logging/AppLogStore.h"

#include "logging/DiagnosticsZipError.h"
#include "logging/LenientUtf8.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/MainQueue.h"
#include "platform/PrivateFolder.h"
#include "platform/Subprocess.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifndef ORVANTA_SUPPORT_MAILBOX
#error "ORVANTA_SUPPORT_MAILBOX is set by src/logging/CMakeLists.txt"
#endif

namespace orvanta {
namespace {

constexpr const char* mailSubject = "Orvanta Diagnostics";
constexpr const char* nameStem = "orvanta-diagnostics-";

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether the file's last byte is anything but a line feed (an empty file ends none).
bool endsMidLine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

// One job of the file queue: appends the line and cuts the file back to its newest half
// when the append takes it past the limit. Loses at most this line or this cut.
// `lastAppendFailed` lives on the file queue from one job to the next: a write that
// failed part-way (a full disk) leaves a piece of its line, and the next line must not
// be glued to it.
void appendToFile(const std::filesystem::path& path, const std::string& line, std::uintmax_t limit,
                  bool& lastAppendFailed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string bytes = lastAppendFailed && endsMidLine(fd) ? "\n" : "";
    bytes += line;
    bytes += '\n';
    const bool written = writeAll(fd, bytes);
    lastAppendFailed = !written;
    const off_t end = written ? ::lseek(fd, 0, SEEK_CUR) : -1;
    const bool closed = ::close(fd) == 0;
    if (end < 0 || static_cast<std::uintmax_t>(end) <= limit || !closed) return;

    // Read leniently: a few bad bytes must not stop the cut and let the file grow forever.
    const auto contents = readWholeFile(path);
    if (!contents) return;
    const std::string text = LenientUtf8::sanitized(*contents);
    try {
        AtomicFile::write(path, LenientUtf8::lastGraphemeClusters(text, static_cast<std::size_t>(limit / 2)));
    } catch (const std::system_error&) {
        // The file grows on; the next append tries the cut again.
    }
}

std::deque<std::string> reload(const std::filesystem::path& path) {
    const auto contents = readWholeFile(path);
    if (!contents || contents->empty()) return {};
    const std::string text = LenientUtf8::sanitized(*contents);
    std::deque<std::string> lines;
    // Every piece between line feeds, empty ones included: a file ending in a line feed
    // gives a last, empty line.
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        lines.emplace_back(text, start, feed == std::string::npos ? std::string::npos : feed - start);
        if (lines.size() > AppLogStore::maxDiagnosticLines) lines.pop_front();
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return lines;
}

// A bare address: local part and domain, nothing a mail link or a header could read as
// more (no display name, brackets, commas, queries or spaces).
bool isBareMailAddress(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos) return false;
    const std::string_view local(address.data(), at);
    const std::string_view domain = std::string_view(address).substr(at + 1);
    constexpr std::string_view localSymbols = "!#$%&'*+-/=?^_`{|}~.";
    for (const char c : local) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && localSymbols.find(c) == std::string_view::npos)
            return false;
    }
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    if (domain.empty() || domain.find('.') == std::string_view::npos) return false;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            const auto label = domain.substr(labelStart, i - labelStart);
            if (label.empty() || label.front() == '-' || label.back() == '-') return false;
            labelStart = i + 1;
        } else if (!std::isalnum(static_cast<unsigned char>(domain[i])) && domain[i] != '-') {
            return false;
        }
    }
    return true;
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::tm localParts(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    return parts;
}

AppLogStore::Options resolved(AppLogStore::Options options) {
    if (options.folder.empty()) options.folder = AppPaths::applicationDirectory();
    if (!options.clock) options.clock = [] { return std::chrono::system_clock::now(); };
    if (options.supportMailbox.empty()) options.supportMailbox = AppLogStore::defaultSupportMailbox();
    if (!isBareMailAddress(options.supportMailbox)) {
        throw std::invalid_argument("The support mailbox \"" + options.supportMailbox +
                                    "\" is not a bare e-mail address");
    }
    return options;
}

}  // namespace

AppLogStore::AppLogStore(Options options)
    : options_(resolved(std::move(options))), fileURL_(options_.folder / "diagnostics.log") {
    PrivateFolder::create(options_.folder);
    diagnosticLines_ = reload(fileURL_);
}

AppLogStore::~AppLogStore() { waitForFileWrites(); }

void AppLogStore::user(const std::string& message) {
    userLines_.push_back(message);
    while (userLines_.size() > maxUserLines) userLines_.pop_front();
    publishChange();
    diagnostic("USER  " + message);
}

void AppLogStore::diagnostic(const std::string& message) {
    std::string line = timestamp(options_.clock()) + "  " + message;
    diagnosticLines_.push_back(line);
    while (diagnosticLines_.size() > maxDiagnosticLines) diagnosticLines_.pop_front();
    fileQueue_.async([line = std::move(line), path = fileURL_, failed = lastAppendFailed_] {
        appendToFile(path, line, maxFileBytes, *failed);
    });
}

void AppLogStore::setUserLines(std::deque<std::string> lines) {
    userLines_ = std::move(lines);
    publishChange();
}

Subscription AppLogStore::subscribe(std::function<void()> onChange) { return changes_.subscribe(std::move(onChange)); }

void AppLogStore::publishChange() {
    MainQueue::post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->changes_.notify();
    });
}

void AppLogStore::waitForFileWrites() const {
    fileQueue_.sync([] {});
}

std::string AppLogStore::timestamp(std::chrono::system_clock::time_point date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date - seconds).count();
    const std::tm parts = localParts(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(milliseconds));
    return text;
}

std::string AppLogStore::timestampForHeader(std::chrono::system_clock::time_point date) {
    return timestamp(date).substr(0, 19);
}

std::string AppLogStore::defaultSupportMailbox() { return ORVANTA_SUPPORT_MAILBOX; }

std::optional<std::string> AppLogStore::sendToSupport(const std::string& header, const std::string& emailBody) {
    if (!options_.desktop) throw std::logic_error("AppLogStore::sendToSupport needs desktop services");

    std::string text = header + "\n";
    if (!diagnosticLines_.empty()) {
        text += '\n';
        for (std::size_t i = 0; i < diagnosticLines_.size(); ++i) {
            if (i > 0) text += '\n';
            text += diagnosticLines_[i];
        }
    }

    std::string stamp = timestamp(options_.clock());
    for (char& c : stamp) {
        if (c == ':') c = '-';
        if (c == ' ') c = '_';
    }

    std::filesystem::path archive;
    try {
        // Looked up per send: a temporary folder that is missing fails this send, not the store.
        const std::filesystem::path temporaryFolder =
            options_.temporaryFolder.empty() ? AppPaths::temporaryDirectory() : options_.temporaryFolder;
        // A folder of our own: nobody else can plant a file or a link where we write.
        std::string privateFolder = (temporaryFolder / "orvanta-support-XXXXXX").string();
        if (!::mkdtemp(privateFolder.data())) {
            throwErrno(errno, "Couldn't create a private folder in " + temporaryFolder.string());
        }
        const std::filesystem::path folder = std::filesystem::path(privateFolder) / (nameStem + stamp);
        const std::filesystem::path file = folder / "diagnostics.log";
        archive = std::filesystem::path(privateFolder) / (nameStem + stamp + ".zip");
        if (::mkdir(folder.c_str(), 0700) != 0) throwErrno(errno, "Couldn't create the folder " + folder.string());
        AtomicFile::write(file, text);
        zip(options_.zipTool, file, archive);
    } catch (const std::exception& error) {
        return "Couldn't prepare the diagnostics zip: " + std::string(error.what());
    }

    DesktopServices& desktop = *options_.desktop;
    if (!desktop.hasMailComposer()) {
        desktop.revealInFileViewer({archive});
        desktop.openLink("mailto:" + percentEncoded(options_.supportMailbox) + "?subject=Orvanta%20Diagnostics");
        return "Mail composer unavailable — zip revealed in the file manager.";
    }

    const MailDraft withArchive{{options_.supportMailbox}, mailSubject, {emailBody, archive}};
    // A composer that says it can take the archive may still fail to start with it; that
    // counts as the attachment not taken, never as a mail that went out.
    if (desktop.canComposeMail(withArchive) && desktop.composeMail(withArchive)) return std::nullopt;

    desktop.revealInFileViewer({archive});
    const MailDraft bodyOnly{{options_.supportMailbox}, mailSubject, {emailBody}};
    if (desktop.canComposeMail(bodyOnly)) {
        desktop.composeMail(MailDraft{
            {options_.supportMailbox},
            mailSubject,
            {emailBody + "\n\n(Attachment could not be added automatically — zip is selected in the file manager:\n" +
             archive.string() + ")"}});
    }
    return "Couldn't attach the zip automatically — file revealed in the file manager.";
}

void AppLogStore::zip(const std::string& tool, const std::filesystem::path& file,
                      const std::filesystem::path& archive) {
    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::discard;
    options.standardError = Subprocess::Output::collect;  // drained while it runs
    // -j: store the file without its folder path.
    auto process = Subprocess::launch(tool, {"-q", "-j", archive.string(), file.string()}, options);
    const int status = process->waitUntilExit();  // blocks: the design packs on the main thread
    if (status == 0 && !process->terminatedBySignal() && process->exitStatusKnown()) return;

    const std::string standardError = process->standardError();
    std::string message = Utf8::isValid(standardError) ? std::string(trimmed(standardError)) : std::string();
    if (message.empty()) {
        message = process->exitStatusKnown() ? "zip exited with status " + std::to_string(status)
                                             : "zip's exit status could not be read";
    }
    throw DiagnosticsZipError(status, message);
}

}  // namespace orvanta
