#include "logging/AppLogStore.h"

#include "support/LoggingTestSupport.h"
#include "support/RecordingDesktopServices.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace orvanta {
namespace {

using test::RecordingDesktopServices;

// Entry names from a zip's central directory.
std::vector<std::string> zipEntryNames(const std::filesystem::path& archive) {
    const std::string bytes = test::readFile(archive);
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                          static_cast<unsigned char>(bytes.at(at + 1)) << 8);
    };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    const auto end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return {};
    const std::uint16_t count = u16(end + 10);
    std::size_t entry = u32(end + 16);
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (u32(entry) != 0x02014b50) return {};
        const std::uint16_t nameLength = u16(entry + 28);
        names.push_back(bytes.substr(entry + 46, nameLength));
        entry += 46 + nameLength + u16(entry + 30) + u16(entry + 32);
    }
    return names;
}

class SupportMailTest : public test::MainQueueTest {
protected:
    test::TemporaryDirectory temp;
    test::ManualClock clock;
    std::shared_ptr<RecordingDesktopServices> desktop = std::make_shared<RecordingDesktopServices>();
    std::filesystem::path temporaryFolder = temp / "tmp";

    std::shared_ptr<AppLogStore> makeStore(const std::string& zipTool = "/usr/bin/zip",
                                           const std::string& mailbox = "support@orvanta.example") {
        std::filesystem::create_directories(temporaryFolder);
        AppLogStore::Options options;
        options.folder = temp / "Orvanta";
        options.clock = clock.function();
        options.desktop = desktop;
        options.zipTool = zipTool;
        options.temporaryFolder = temporaryFolder;
        options.supportMailbox = mailbox;
        return std::make_shared<AppLogStore>(options);
    }

    // The one archive a send left; the private folder holding it is checked on the way.
    std::filesystem::path onlyArchive() {
        std::vector<std::filesystem::path> archives;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temporaryFolder)) {
            if (entry.path().extension() == ".zip") archives.push_back(entry.path());
        }
        EXPECT_EQ(archives.size(), 1u);
        return archives.empty() ? std::filesystem::path() : archives.front();
    }
};

TEST_F(SupportMailTest, ComposerGetsBodyAndArchiveOfHeaderAndDiagnosticLines) {
    auto store = makeStore();
    store->diagnostic("A");
    store->diagnostic("B");
    EXPECT_EQ(store->sendToSupport("HEADER", "Hello support"), std::nullopt);

    const auto archive = onlyArchive();
    EXPECT_EQ(archive.filename(), "orvanta-diagnostics-2025-05-02_12-00-00.250.zip");
    const auto privateFolder = archive.parent_path();
    EXPECT_EQ(privateFolder.parent_path(), temporaryFolder);
    struct stat info {};
    ASSERT_EQ(::stat(privateFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700);

    EXPECT_EQ(zipEntryNames(archive), std::vector<std::string>{"diagnostics.log"});
    EXPECT_EQ(test::readFile(privateFolder / "orvanta-diagnostics-2025-05-02_12-00-00.250" / "diagnostics.log"),
              "HEADER\n\n2025-05-02 12:00:00.250  A\n2025-05-02 12:00:00.250  B");

    ASSERT_EQ(desktop->composed.size(), 1u);
    EXPECT_EQ(desktop->composed[0],
              (MailDraft{{"support@orvanta.example"}, "Orvanta Diagnostics", {std::string("Hello support"), archive}}));
    EXPECT_TRUE(desktop->revealed.empty());
    EXPECT_TRUE(desktop->openedLinks.empty());
}

TEST_F(SupportMailTest, EachSendKeepsItsOwnArchiveAndEmptyLogGivesHeaderAndOneFeed) {
    auto store = makeStore();
    EXPECT_EQ(store->sendToSupport("HEADER", "body"), std::nullopt);
    *clock.now += std::chrono::milliseconds(1500);
    EXPECT_EQ(store->sendToSupport("HEADER", "body"), std::nullopt);

    ASSERT_EQ(desktop->composed.size(), 2u);
    std::vector<std::string> names;
    for (const auto& draft : desktop->composed) {
        const auto archive = std::get<std::filesystem::path>(draft.items.at(1));
        ASSERT_TRUE(std::filesystem::exists(archive));
        names.push_back(archive.filename());
        EXPECT_EQ(test::readFile(archive.parent_path() / archive.stem() / "diagnostics.log"), "HEADER\n");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"orvanta-diagnostics-2025-05-02_12-00-00.250.zip",
                                               "orvanta-diagnostics-2025-05-02_12-00-01.750.zip"}));
}

TEST_F(SupportMailTest, WithoutAComposerOrAttachmentsTheArchiveIsShownInTheFileViewer) {
    struct Case {
        const char* name;
        bool composer, takesAttachments, takesBodyAlone, startsWithAttachment;
        const char* result;
        bool opensMailLink;
        bool triesArchive;
        bool composesBodyWithNote;
    };
    const Case cases[] = {
        {"no composer", false, false, false, false, "Mail composer unavailable — zip revealed in the file manager.",
         true, false, false},
        {"composer without attachments", true, false, true, false,
         "Couldn't attach the zip automatically — file revealed in the file manager.", false, false, true},
        {"composer that takes nothing", true, false, false, false,
         "Couldn't attach the zip automatically — file revealed in the file manager.", false, false, false},
        {"composer that fails to start with the archive", true, true, true, false,
         "Couldn't attach the zip automatically — file revealed in the file manager.", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temporaryFolder);
        *desktop = RecordingDesktopServices{};
        desktop->mailComposer = c.composer;
        desktop->takesAttachments = c.takesAttachments;
        desktop->takesBodyAlone = c.takesBodyAlone;
        desktop->startsWithAttachment = c.startsWithAttachment;

        auto store = makeStore("/usr/bin/zip", "help+diag@orvanta.example");
        EXPECT_EQ(store->sendToSupport("HEADER", "Body"), std::optional<std::string>(c.result));
        const auto archive = onlyArchive();
        EXPECT_EQ(desktop->revealed, std::vector<std::vector<std::filesystem::path>>{{archive}});
        EXPECT_EQ(desktop->openedLinks, c.opensMailLink ? std::vector<std::string>{"mailto:help%2Bdiag@orvanta.example?"
                                                                                   "subject=Orvanta%20Diagnostics"}
                                                        : std::vector<std::string>{});
        std::vector<MailDraft> expected;
        if (c.triesArchive) {
            expected.push_back({{"help+diag@orvanta.example"}, "Orvanta Diagnostics", {std::string("Body"), archive}});
        }
        if (c.composesBodyWithNote) {
            expected.push_back(
                {{"help+diag@orvanta.example"},
                 "Orvanta Diagnostics",
                 {"Body\n\n(Attachment could not be added automatically — zip is selected in the file manager:\n" +
                  archive.string() + ")"}});
        }
        EXPECT_EQ(desktop->composed, expected);
    }
}

TEST_F(SupportMailTest, PackingFailuresAreReportedAndOfferNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {test::toolPath("zip-fail-silent"), "zip exited with status 12"},
        {test::toolPath("zip-fail-binary"), "zip exited with status 3"},
        {test::toolPath("zip-fail-flood"), std::string(300000, 'e')},
        {temp.path().string() + "/no-such-zip",
         "launch " + temp.path().string() + "/no-such-zip: No such file or directory"},
    };
    for (const auto& [tool, description] : cases) {
        SCOPED_TRACE(tool);
        auto store = makeStore(tool);
        EXPECT_EQ(store->sendToSupport("HEADER", "Body"), "Couldn't prepare the diagnostics zip: " + description);
    }

    std::filesystem::remove_all(temporaryFolder);
    auto store = makeStore(test::toolPath("zip-fail-message"));
    const auto result = store->sendToSupport("HEADER", "Body");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rfind("Couldn't prepare the diagnostics zip: zip error: Nothing to do! (", 0), 0u) << *result;
    EXPECT_EQ(result->back(), ')');
    // The folder and its file stay for the user; no archive.
    bool logWritten = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temporaryFolder)) {
        EXPECT_NE(entry.path().extension(), ".zip");
        logWritten = logWritten || entry.path().filename() == "diagnostics.log";
    }
    EXPECT_TRUE(logWritten);
    EXPECT_TRUE(desktop->composed.empty() && desktop->revealed.empty() && desktop->openedLinks.empty());
}

TEST_F(SupportMailTest, MissingTemporaryFolderIsReported) {
    auto store = makeStore();
    std::filesystem::remove_all(temporaryFolder);
    const auto result = store->sendToSupport("HEADER", "Body");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "Couldn't prepare the diagnostics zip: Couldn't create a private folder in " +
                           temporaryFolder.string() + ": No such file or directory");

    // The system's temporary folder is looked up per send: a missing one fails the send,
    // never the store that every other part logs through.
    test::ScopedEnvironment environment;
    environment.set("TMPDIR", temp / "missing");
    AppLogStore::Options options;
    options.folder = temp / "Orvanta";
    options.clock = clock.function();
    options.desktop = desktop;
    std::shared_ptr<AppLogStore> systemTemporary;
    EXPECT_NO_THROW(systemTemporary = std::make_shared<AppLogStore>(options));
    if (systemTemporary) {
        const auto failed = systemTemporary->sendToSupport("HEADER", "Body");
        EXPECT_EQ(failed.value_or("").rfind("Couldn't prepare the diagnostics zip: ", 0), 0u) << failed.value_or("");
        std::filesystem::create_directories(temporaryFolder);
        environment.set("TMPDIR", temporaryFolder);
        EXPECT_EQ(systemTemporary->sendToSupport("HEADER", "Body"), std::nullopt);
        EXPECT_EQ(onlyArchive().parent_path().parent_path(), temporaryFolder);
    }
}

// A parent that started us with SIGCHLD ignored leaves zip's status unreadable: the kernel
// reaps the child itself. That is a failure, not a packed archive.
TEST_F(SupportMailTest, AnUnreadableZipStatusIsAFailure) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &saved);
    auto store = makeStore(test::toolPath("zip-fail-silent"));
    const auto result = store->sendToSupport("HEADER", "Body");
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_EQ(result, "Couldn't prepare the diagnostics zip: zip's exit status could not be read");
}

TEST_F(SupportMailTest, SupportMailboxMustBeABareAddress) {
    EXPECT_NO_THROW(makeStore("/usr/bin/zip", "first.last+tag@mail.orvanta.example"));
    for (const char* mailbox :
         {"Support <support@orvanta.example>", "a@orvanta.example,b@orvanta.example",
          "support@orvanta.example?cc=other@orvanta.example", "sup port@orvanta.example", "support@localhost",
          "support@-orvanta.example", ".support@orvanta.example", "support"}) {
        SCOPED_TRACE(mailbox);
        EXPECT_THROW(makeStore("/usr/bin/zip", mailbox), std::invalid_argument);
    }
    // Empty means the build's setting, which the build checked.
    EXPECT_NO_THROW(makeStore("/usr/bin/zip", ""));
}

}  // namespace
}  // namespace orvanta
