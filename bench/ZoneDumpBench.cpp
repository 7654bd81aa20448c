// Figures for a flood of zone-dump output: the parser alone on many instances and on one
// endless line, and the whole path from a dns-sd stand-in through the capture to the
// coordinator's published list, with the main-queue tasks and publications it took.
// Prints one table; bench/run runs it after the relay benchmark.

#include "app/AppCoordinator.h"
#include "bonjour/ZoneDumpParser.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace orvanta;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One instance as `dns-sd -Z` prints it: its SRV line, then its TXT line. The hosts carry
// no hyphen, which could read as a naming-conflict suffix and fold many into one.
std::string instanceLines(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "%08X-5D2F-4C8B-A1E7-3F0D9C2B4E61", static_cast<unsigned>(i));
    const std::string record = std::string(name) + "._remotepairing._tcp";
    return record + " SRV     0 0 49152 phone" + std::to_string(i) + ".local. ; Replace with unicast FQDN\n" + record +
           " TXT     \"identifier=" + name + "\" \"ver=23\"\n";
}

std::string zoneDump(int instances) {
    std::string dump;
    for (int i = 0; i < instances; ++i) dump += instanceLines(i);
    return dump;
}

// Feeds the text in reads of 64 KiB, as the capture's pipe gives them.
void feed(ZoneDumpParser& parser, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); i += 65536) parser.consumeBytes(std::string_view(text).substr(i, 65536));
}

void parserFlood(int instances) {
    const std::string dump = zoneDump(instances);
    ZoneDumpParser parser;
    long sightings = 0;
    parser.onServiceUpdated = [&](const CapturedBonjourService&) { ++sightings; };
    const auto start = Clock::now();
    feed(parser, dump);
    const double took = seconds(Clock::now() - start);
    std::printf("%-46s %9.3f s  %8.1f MB/s  %ld sightings\n",
                ("parser, " + std::to_string(instances) + " instances").c_str(), took, dump.size() / took / 1e6,
                sightings);
}

void parserEndlessLine(std::size_t megabytes) {
    ZoneDumpParser parser;
    int notices = 0;
    parser.onLog = [&](const std::string&) { ++notices; };
    const std::string chunk(65536, 'x');
    const auto start = Clock::now();
    for (std::size_t sent = 0; sent < megabytes * 1000000; sent += chunk.size()) parser.consumeBytes(chunk);
    const double took = seconds(Clock::now() - start);
    std::printf("%-46s %9.3f s  %8.1f MB/s  %d notice(s)\n",
                ("parser, one line of " + std::to_string(megabytes) + " MB").c_str(), took, megabytes / took, notices);
}

// Hands every task to the run loop and counts those posted.
class CountingMainQueue final : public MainQueueExecutor {
public:
    explicit CountingMainQueue(std::shared_ptr<RunLoop> loop) : loop_(std::move(loop)) {}
    void post(std::function<void()> task) override {
        ++posts;
        loop_->post(std::move(task));
    }
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
        loop_->postAfter(delay, std::move(task));
    }
    bool isCurrent() const override { return loop_->isCurrent(); }
    std::atomic<long> posts{0};

private:
    const std::shared_ptr<RunLoop> loop_;
};

class NoDesktop final : public DesktopServices {
public:
    bool hasMailComposer() override { return false; }
    bool canComposeMail(const MailDraft&) override { return false; }
    bool composeMail(const MailDraft&) override { return false; }
    void revealInFileViewer(const std::vector<std::filesystem::path>&) override {}
    bool openLink(const std::string&) override { return false; }
};

void coordinatorFlood(const std::filesystem::path& folder, int instances) {
    const auto dump = folder / ("dump-" + std::to_string(instances) + ".txt");
    std::ofstream(dump) << zoneDump(instances);
    const auto tool = folder / "dns-sd";
    std::ofstream(tool) << "#!/bin/sh\ncat \"" << dump.string() << "\"\nexec sleep 1000000\n";
    ::chmod(tool.c_str(), 0755);

    auto loop = std::make_shared<RunLoop>();
    auto counting = std::make_shared<CountingMainQueue>(loop);
    MainQueue::install(counting);
    {
        AppCoordinator::Dependencies d;
        d.applicationFolder = folder / ("app-" + std::to_string(instances));
        d.tools.dnsSd = tool.string();
        d.tools.ps = "/bin/true";      // lists no leftover registration
        d.tools.xcrun = "/bin/false";  // names no device
        d.desktop = std::make_shared<NoDesktop>();
        d.sendTerminate = [](pid_t) {};
        d.startInterfaceMonitor = [](InterfaceMonitor&) {};
        auto coordinator = AppCoordinator::make(std::move(d));
        long publications = 0;
        auto subscription = coordinator->subscribe([&] { ++publications; });
        loop->drain();
        const long postsBefore = counting->posts;
        publications = 0;

        const auto start = Clock::now();
        coordinator->startDiscovery();
        const bool done = loop->runUntil(
            [&] { return coordinator->capturedServices().size() == static_cast<std::size_t>(instances); }, 300s);
        const double took = seconds(Clock::now() - start);
        std::printf("%-46s %9.3f s  %8ld tasks  %ld publications%s\n",
                    ("dns-sd to published list, " + std::to_string(instances) + " instances").c_str(), took,
                    counting->posts - postsBefore, publications, done ? "" : "  (did not finish)");
    }
    loop->drain();
    MainQueue::uninstall();
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / ("orvanta-zone-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%-46s %11s\n", "zone-dump flood", "time");
    parserFlood(100000);
    parserEndlessLine(400);
    coordinatorFlood(folder, 20000);
    coordinatorFlood(folder, 100000);
    std::filesystem::remove_all(folder);
    return 0;
}
