#include "ui/desktop/QtDesktopServices.h"

#include "platform/Subprocess.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace orvanta::ui {
namespace {

// Long enough for a file manager that D-Bus has to start first.
constexpr int fileManagerAnswerMilliseconds = 10000;

QUrl fileUrl(const std::filesystem::path& path) { return QUrl::fromLocalFile(QFile::decodeName(path.c_str())); }

}  // namespace

QtDesktopServices::QtDesktopServices() : QtDesktopServices(Options{}) {}

QtDesktopServices::QtDesktopServices(Options options) : options_(std::move(options)) {}

bool QtDesktopServices::hasMailComposer() {
    std::error_code error;
    return std::filesystem::is_regular_file(options_.mailComposer, error) &&
           ::access(options_.mailComposer.c_str(), X_OK) == 0;
}

bool QtDesktopServices::canComposeMail(const MailDraft& draft) {
    if (!hasMailComposer()) return false;
    return std::all_of(draft.items.begin(), draft.items.end(), [](const MailItem& item) {
        const auto* file = std::get_if<std::filesystem::path>(&item);
        std::error_code error;
        return !file || std::filesystem::is_regular_file(*file, error);
    });
}

std::vector<std::string> QtDesktopServices::mailComposerArguments(const MailDraft& draft) {
    // Every value follows its option, so no address, text or path can read as an option.
    std::vector<std::string> arguments{"--utf8"};
    for (const auto& recipient : draft.recipients) {
        arguments.push_back("--to");
        arguments.push_back(recipient);
    }
    // xdg-email refuses an option with an empty value: leave empty ones out.
    if (!draft.subject.empty()) {
        arguments.push_back("--subject");
        arguments.push_back(draft.subject);
    }
    std::string body;
    for (const auto& item : draft.items) {
        if (const auto* text = std::get_if<std::string>(&item)) body += (body.empty() ? "" : "\n\n") + *text;
    }
    if (!body.empty()) {
        arguments.push_back("--body");
        arguments.push_back(body);
    }
    for (const auto& item : draft.items) {
        if (const auto* file = std::get_if<std::filesystem::path>(&item)) {
            arguments.push_back("--attach");
            arguments.push_back(file->string());
        }
    }
    return arguments;
}

bool QtDesktopServices::composeMail(const MailDraft& draft) {
    if (!hasMailComposer()) return false;
    std::unique_ptr<Subprocess> composer;
    try {
        composer = Subprocess::launch(options_.mailComposer, mailComposerArguments(draft));
    } catch (const std::exception&) {
        return false;
    }
    // Blocks the GUI thread for at most the wait, as preparing the mail does by design.
    // A composer still running afterwards is left to run; the Subprocess reaps it.
    if (!composer->waitUntilExit(options_.composerAnswerWait)) return true;
    return !composer->terminatedBySignal() && composer->terminationStatus() == 0;
}

void QtDesktopServices::revealInFileViewer(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    const QDBusConnection bus = options_.bus.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) {
        openFolders(files);
        return;
    }
    QStringList uris;
    for (const auto& file : files) uris << fileUrl(file).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << uris << QString();  // no start-up notification id
    // Not waited for: the answer arrives on the GUI thread's event loop.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, fileManagerAnswerMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [files](QDBusPendingCallWatcher* answer) {
        if (answer->isError()) openFolders(files);
        answer->deleteLater();
    });
}

bool QtDesktopServices::openLink(const std::string& url) {
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(link);
}

void QtDesktopServices::openFolders(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> folders;
    for (const auto& file : files) {
        const auto folder = file.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const auto& folder : folders) QDesktopServices::openUrl(fileUrl(folder));
}

}  // namespace orvanta::ui
