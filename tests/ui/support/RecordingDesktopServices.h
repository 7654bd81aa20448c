#pragma once

#include "platform/DesktopServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::test {

// The desktop as the views see it: every call recorded, nothing opened.
class RecordingDesktopServices : public DesktopServices {
public:
    bool mailComposer = true;
    bool composeResult = true;
    bool openLinkResult = true;
    std::vector<MailDraft> composed;
    std::vector<std::vector<std::filesystem::path>> revealed;
    std::vector<std::string> openedLinks;

    bool hasMailComposer() override { return mailComposer; }
    bool canComposeMail(const MailDraft&) override { return mailComposer; }
    bool composeMail(const MailDraft& draft) override {
        composed.push_back(draft);
        return composeResult;
    }
    void revealInFileViewer(const std::vector<std::filesystem::path>& files) override { revealed.push_back(files); }
    bool openLink(const std::string& url) override {
        openedLinks.push_back(url);
        return openLinkResult;
    }
};

}  // namespace orvanta::test
