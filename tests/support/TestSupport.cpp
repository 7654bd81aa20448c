#include "support/TestSupport.h"

#include <cstdlib>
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
