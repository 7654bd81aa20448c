#include "support/RecordingDesktopServices.h"

#include <algorithm>
#include <variant>

namespace orvanta::test {

namespace {

bool attaches(const MailDraft& draft) {
    return std::any_of(draft.items.begin(), draft.items.end(),
                       [](const MailItem& item) { return std::holds_alternative<std::filesystem::path>(item); });
}

}  // namespace

bool RecordingDesktopServices::hasMailComposer() { return mailComposer; }

bool RecordingDesktopServices::canComposeMail(const MailDraft& draft) {
    return mailComposer && (attaches(draft) ? takesAttachments : takesBodyAlone);
}

bool RecordingDesktopServices::composeMail(const MailDraft& draft) {
    composed.push_back(draft);
    return composeResult && (!attaches(draft) || startsWithAttachment);
}

void RecordingDesktopServices::revealInFileViewer(const std::vector<std::filesystem::path>& files) {
    revealed.push_back(files);
}

bool RecordingDesktopServices::openLink(const std::string& url) {
    openedLinks.push_back(url);
    return openLinkResult;
}

}  // namespace orvanta::test
