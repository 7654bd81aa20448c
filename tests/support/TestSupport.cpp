#include "support/TestSupport.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvanta::test {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool processGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(millisecond);
}

std::string toolPath(const std::string& name) { return std::string(ORVANTA_TEST_TOOLS_DIR) + "/" + name; }

std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(ORVANTA_TEST_FIXTURES_DIR) / name;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void MainQueueTest::SetUp() {
    loop = std::make_shared<RunLoop>();
    MainQueue::install(loop);
}

void MainQueueTest::TearDown() {
    MainQueue::uninstall();
    loop.reset();
}

bool MainQueueTest::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    return loop->runUntil(predicate, timeout);
}

void MainQueueTest::runFor(std::chrono::milliseconds duration) { loop->runFor(duration); }

}  // namespace orvanta::test
