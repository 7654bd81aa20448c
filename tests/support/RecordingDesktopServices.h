#pragma once

#include "platform/DesktopServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::test {

// The desktop as the core and the views see it: every call recorded, nothing opened; each
// answer as the test sets it (by default a desktop that takes everything).
class RecordingDesktopServices : public DesktopServices {
public:
    bool mailComposer = true;
    // Whether the composer says it can open a draft with attachments, and one without.
    bool takesAttachments = true;
    bool takesBodyAlone = true;
    // Whether the composer, once asked, really starts; with an attachment besides.
    bool composeResult = true;
    bool startsWithAttachment = true;
    bool openLinkResult = true;

    std::vector<MailDraft> composed;
    std::vector<std::vector<std::filesystem::path>> revealed;
    std::vector<std::string> openedLinks;

    bool hasMailComposer() override;
    bool canComposeMail(const MailDraft& draft) override;
    bool composeMail(const MailDraft& draft) override;
    void revealInFileViewer(const std::vector<std::filesystem::path>& files) override;
    bool openLink(const std::string& url) override;
};

}  // namespace orvanta::test
