#pragma once

#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

namespace orvanta::test {

// Absolute path of a stand-in tool in tests/tools, or of a fixture in tests/fixtures.
std::string toolPath(const std::string& name);
std::filesystem::path fixturePath(const std::string& name);
std::string readFile(const std::filesystem::path& path);
// Replaces the file's contents with the text, byte for byte.
void writeFile(const std::filesystem::path& path, const std::string& text);

// Polls the condition off any main queue until it holds; false once the time is up. The
// deadline is generous: tests run on a loaded machine.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Whether no process has the id any more: for our own children, only once they are reaped.
bool processGone(pid_t pid);

// A moment given in local time, so stamps read the same in every time zone.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond = 0);

// A private temporary folder, removed with everything in it when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A fixture whose test thread is the main queue: installs a RunLoop for each test.
class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the main queue until the predicate holds; false after the time-out.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void runFor(std::chrono::milliseconds duration);

    std::shared_ptr<RunLoop> loop;
};

}  // namespace orvanta::test
