#pragma once

#include "platform/DesktopServices.h"

#include <QDBusConnection>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::ui {

// The user's desktop as the core asks for it, on a freedesktop system: links open with
// QDesktopServices, files are shown through the file manager's D-Bus interface (else
// their folder opens), and mail goes to xdg-email, run by absolute path with an argument
// list. Used on the GUI thread only.
class QtDesktopServices final : public DesktopServices {
public:
    struct Options {
        // The mail composer's front end; a missing one means there is no composer.
        std::string mailComposer = "/usr/bin/xdg-email";
        // How long composeMail() waits for the composer's answer. A mail program that
        // starts in the foreground keeps xdg-email running while its window is open: one
        // still running after this wait has started.
        std::chrono::milliseconds composerAnswerWait = std::chrono::seconds(3);
        // The bus the file manager listens on; the session bus when none.
        std::optional<QDBusConnection> bus;
    };

    QtDesktopServices();
    explicit QtDesktopServices(Options options);

    // Whether the mail composer's front end is there and executable.
    bool hasMailComposer() override;
    // A composer is there, and every file to attach is a regular file.
    bool canComposeMail(const MailDraft& draft) override;
    // Runs the composer with the recipients, subject, body (the draft's texts, joined by an
    // empty line) and attachments. Blocks for up to composerAnswerWait; false when the
    // composer cannot start or ends with a failure in that time.
    bool composeMail(const MailDraft& draft) override;

    // Asks the file manager (org.freedesktop.FileManager1.ShowItems) to show the files
    // selected, without waiting for its answer; when no file manager answers, opens each
    // file's folder instead.
    void revealInFileViewer(const std::vector<std::filesystem::path>& files) override;
    // QDesktopServices::openUrl; false for a malformed link or when no handler took it.
    bool openLink(const std::string& url) override;

    // The composer's arguments for a draft, in order.
    static std::vector<std::string> mailComposerArguments(const MailDraft& draft);

private:
    static void openFolders(const std::vector<std::filesystem::path>& files);

    Options options_;
};

}  // namespace orvanta::ui
