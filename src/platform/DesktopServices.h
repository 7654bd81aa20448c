#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace orvanta {

// One item handed to the mail composer: a text for the body, or a file to attach.
using MailItem = std::variant<std::string, std::filesystem::path>;

// A prefilled mail for the composer.
struct MailDraft {
    std::vector<std::string> recipients;
    std::string subject;
    std::vector<MailItem> items;

    bool operator==(const MailDraft&) const = default;
};

// What the core asks of the user's desktop: its mail composer, its file viewer and its
// default link handlers. The app implements it on the GUI thread; tests record the calls.
// Every call comes from the main queue.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Whether the desktop has a mail composer at all.
    virtual bool hasMailComposer() = 0;
    // Whether the composer can open with exactly these items (attachments included).
    virtual bool canComposeMail(const MailDraft& draft) = 0;
    // Opens the composer prefilled with the draft; true when the composer really started
    // with it, false when it failed (an attachment it could not take, a composer that
    // would not run).
    virtual bool composeMail(const MailDraft& draft) = 0;

    // Shows the files selected in the file viewer.
    virtual void revealInFileViewer(const std::vector<std::filesystem::path>& files) = 0;
    // Opens a link with its default handler; false when none took it.
    virtual bool openLink(const std::string& url) = 0;
};

}  // namespace orvanta
