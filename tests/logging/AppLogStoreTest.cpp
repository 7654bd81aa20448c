#include "logging/AppLogStore.h"

#include "support/LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

namespace orvanta {
namespace {

using test::localTime;

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class AppLogStoreTest : public test::MainQueueTest {
protected:
    test::TemporaryDirectory temp;
    std::filesystem::path folder = temp / "Orvanta";
    test::ManualClock clock;

    std::shared_ptr<AppLogStore> makeStore() {
        AppLogStore::Options options;
        options.folder = folder;
        options.clock = clock.function();
        return std::make_shared<AppLogStore>(options);
    }
    std::string fileText(const AppLogStore& store) {
        store.waitForFileWrites();
        return test::readFile(store.fileURL());
    }
    std::filesystem::path logFile() const { return folder / "diagnostics.log"; }
};

TEST_F(AppLogStoreTest, UserLineIsKeptAsGivenAndStampedAsItsDiagnosticTwin) {
    auto store = makeStore();
    store->user("Port ping failed.");
    EXPECT_EQ(store->userLines(), std::deque<std::string>{"Port ping failed."});
    const std::string twin = "2025-05-02 12:00:00.250  USER  Port ping failed.";
    EXPECT_EQ(store->diagnosticLines(), std::deque<std::string>{twin});
    EXPECT_EQ(fileText(*store), twin + "\n");

    struct stat info {};
    ASSERT_EQ(::stat(logFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(AppLogStoreTest, MemoryKeepsTheNewest200UserAnd5000DiagnosticLines) {
    auto store = makeStore();
    for (int i = 1; i <= 201; ++i) store->user("line " + std::to_string(i));
    EXPECT_EQ(store->userLines().size(), 200u);
    EXPECT_EQ(store->userLines().front(), "line 2");
    EXPECT_EQ(store->userLines().back(), "line 201");

    for (int i = 202; i <= 5001; ++i) store->diagnostic("line " + std::to_string(i));
    EXPECT_EQ(store->diagnosticLines().size(), 5000u);
    EXPECT_EQ(store->diagnosticLines().front(), "2025-05-02 12:00:00.250  USER  line 2");
    EXPECT_EQ(store->diagnosticLines().back(), "2025-05-02 12:00:00.250  line 5001");
    // The file keeps every line, in order.
    const auto text = fileText(*store);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5001);
    EXPECT_EQ(text.substr(0, text.find('\n')), "2025-05-02 12:00:00.250  USER  line 1");
}

TEST_F(AppLogStoreTest, ReloadsTheFileButNeverTheUserLines) {
    std::string many;
    for (int i = 1; i <= 5003; ++i) many += "line " + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::optional<std::string> file;
        std::deque<std::string> lines;
    } cases[] = {
        {"missing file", std::nullopt, {}},
        {"empty file", "", {}},
        {"three lines and the empty piece after the last feed", "a\nb\nc\n", {"a", "b", "c", ""}},
        {"empty lines inside are kept", "a\n\nb", {"a", "", "b"}},
        {"bytes that are not UTF-8 read leniently", "ok\nbad \xff\xfe!\n", {"ok", "bad \xEF\xBF\xBD\xEF\xBF\xBD!", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.file) writeBytes(logFile(), *c.file);
        EXPECT_EQ(makeStore()->diagnosticLines(), c.lines);
    }

    writeBytes(logFile(), many);
    const auto store = makeStore();
    ASSERT_EQ(store->diagnosticLines().size(), 5000u);
    EXPECT_EQ(store->diagnosticLines().front(), "line 5");
    EXPECT_EQ(store->diagnosticLines()[4998], "line 5003");
    EXPECT_EQ(store->diagnosticLines().back(), "");
    EXPECT_TRUE(store->userLines().empty());
}

TEST_F(AppLogStoreTest, MultiLineMessageIsOneLineNowAndTwoAfterARestart) {
    {
        auto store = makeStore();
        store->user("kept in memory only");
        store->diagnostic("first\nsecond");
        EXPECT_EQ(store->diagnosticLines().back(), "2025-05-02 12:00:00.250  first\nsecond");
    }
    auto reloaded = makeStore();
    EXPECT_EQ(reloaded->diagnosticLines(),
              (std::deque<std::string>{"2025-05-02 12:00:00.250  USER  kept in memory only",
                                       "2025-05-02 12:00:00.250  first", "second", ""}));
    EXPECT_TRUE(reloaded->userLines().empty());
    // The new run's lines follow the empty piece.
    reloaded->diagnostic("next");
    EXPECT_EQ(reloaded->diagnosticLines()[3], "");
    EXPECT_EQ(reloaded->diagnosticLines()[4], "2025-05-02 12:00:00.250  next");
}

TEST_F(AppLogStoreTest, SubscribersHearOfUserLineChangesOnTheMainQueue) {
    auto store = makeStore();
    int heard = 0;
    bool onMain = true;
    auto subscription = store->subscribe([&] {
        ++heard;
        onMain = onMain && MainQueue::isCurrent();
    });
    store->user("one");
    EXPECT_EQ(heard, 0) << "told after the change, from the queue";
    ASSERT_TRUE(runUntil([&] { return heard == 1; }));
    EXPECT_TRUE(onMain);

    store->diagnostic("not published");
    store->clearUserLines();
    ASSERT_TRUE(runUntil([&] { return heard == 2; }));
    EXPECT_TRUE(store->userLines().empty());
    // Emptying the user lines leaves the diagnostic lines and the file alone.
    EXPECT_EQ(store->diagnosticLines().size(), 2u);
    EXPECT_EQ(fileText(*store), "2025-05-02 12:00:00.250  USER  one\n2025-05-02 12:00:00.250  not published\n");

    subscription.reset();
    store->user("two");
    loop->drain();
    EXPECT_EQ(heard, 2);

    // A handle that outlives its store is harmless.
    auto late = store->subscribe([] {});
    store.reset();
    late.reset();
}

// A full disk takes a line part of the way, or not at all. The file-size limit fails a
// write the same way at a byte of our choosing (EFBIG where a disk says ENOSPC).
TEST_F(AppLogStoreTest, AfterAFailedWriteTheNextLineStartsAFreshOne) {
    const std::string first = "2025-05-02 12:00:00.250  first\n";
    const std::string second = "2025-05-02 12:00:00.250  second, cut short by the full disk\n";
    const std::string third = "2025-05-02 12:00:00.250  third\n";
    const struct {
        const char* name;
        std::size_t room;  // bytes the failing write gets in
        std::string file;
    } cases[] = {
        {"part of the line written", 20, first + second.substr(0, 20) + "\n" + third},
        {"nothing written", 0, first + third},
    };
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        auto store = makeStore();
        store->diagnostic("first");
        store->waitForFileWrites();

        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = first.size() + c.room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        store->diagnostic("second, cut short by the full disk");
        store->waitForFileWrites();
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

        store->diagnostic("third");
        EXPECT_EQ(fileText(*store), c.file);
    }
    std::signal(SIGXFSZ, previousHandler);
}

// Appends a line to a file just below the limit; the store then cuts it to its newest half.
class LogFileCutTest : public AppLogStoreTest {
protected:
    std::string appendPastTheLimit(const std::string& prefill) {
        std::filesystem::create_directories(folder);
        writeBytes(logFile(), prefill);
        auto store = makeStore();
        store->diagnostic("over the limit");
        return fileText(*store);
    }
    static constexpr std::size_t half = AppLogStore::maxFileBytes / 2;
    const std::string appended = "2025-05-02 12:00:00.250  over the limit\n";
};

TEST_F(LogFileCutTest, AsciiFileKeepsItsLastMegabyte) {
    std::string prefill;
    for (int i = 0; prefill.size() < AppLogStore::maxFileBytes - 20; ++i) {
        prefill += "2025-05-02 11:59:59.000  entry " + std::to_string(i) + std::string(i % 50, '.') + "\n";
    }
    const auto whole = prefill + appended;
    ASSERT_GT(whole.size(), AppLogStore::maxFileBytes);
    const auto kept = appendPastTheLimit(prefill);
    EXPECT_EQ(kept, whole.substr(whole.size() - half));
    EXPECT_EQ(kept.back(), '\n');

    // Below the limit nothing is cut.
    std::filesystem::remove(logFile());
    const std::string small(1000, 'x');
    EXPECT_EQ(appendPastTheLimit(small + "\n"), small + "\n" + appended);
}

TEST_F(LogFileCutTest, CutCountsUserPerceivedCharactersAndNeverSplitsOne) {
    // "e" and a combining acute accent: one character, three bytes. More characters than
    // are kept, so the kept text is larger in bytes than the limit's half.
    std::string prefill;
    for (std::size_t i = 0; i < half + 1000; ++i) prefill += "e\xCC\x81";
    const auto kept = appendPastTheLimit(prefill);
    EXPECT_EQ(kept.size(), appended.size() + 3 * (half - appended.size()));
    EXPECT_EQ(kept.substr(0, 3), "e\xCC\x81");
    EXPECT_EQ(kept.substr(kept.size() - appended.size()), appended);
}

TEST_F(LogFileCutTest, FileWithBytesThatAreNotUtf8IsStillCut) {
    std::string prefill(AppLogStore::maxFileBytes, 'a');
    prefill[prefill.size() - 10] = '\xff';
    prefill[10] = '\xc3';  // a lead byte without its continuation
    const auto kept = appendPastTheLimit(prefill);
    // The bad byte near the end is now a replacement character (3 bytes for 1).
    EXPECT_EQ(kept.size(), half + 2);
    EXPECT_NE(kept.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - appended.size()), appended);
}

TEST(AppLogStoreTimestampTest, StampsAreLocalTimeWithAndWithoutMilliseconds) {
    EXPECT_EQ(AppLogStore::timestamp(localTime(2025, 5, 2, 12, 0, 0, 250)), "2025-05-02 12:00:00.250");
    EXPECT_EQ(AppLogStore::timestamp(localTime(2025, 12, 31, 23, 59, 59, 999)), "2025-12-31 23:59:59.999");
    EXPECT_EQ(AppLogStore::timestampForHeader(localTime(2025, 5, 2, 7, 5, 9, 999)), "2025-05-02 07:05:09");
}

}  // namespace
}  // namespace orvanta
