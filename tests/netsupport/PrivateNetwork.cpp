#include "netsupport/PrivateNetwork.h"

#include "platform/Subprocess.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvanta::test {
namespace {

struct Isolation {
    bool ok = false;
    std::string error;

    Isolation() {
        if (::unshare(CLONE_NEWNET) != 0) {
            error = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return;
        }
        ok = run("/sbin/ip", {"link", "set", "lo", "up"}) == 0 || run("/usr/sbin/ip", {"link", "set", "lo", "up"}) == 0;
        if (!ok) error = "ip link set lo up failed";
    }
};

// Runs during static initialisation of the test binary, before gtest's main.
const Isolation& isolation() {
    static const Isolation instance;
    return instance;
}
[[maybe_unused]] const Isolation& early = isolation();

std::string ipTool() { return ::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "/sbin/ip"; }

// A binary run whole shares one namespace between its test cases: each case leaves it as
// it found it, without the en0 it may have added (its veth peer goes with it).
class NamespaceReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (::if_nametoindex("en0") != 0) run(ipTool(), {"link", "del", "en0"});
    }
};

[[maybe_unused]] const bool resetInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new NamespaceReset);
    return true;
}();

}  // namespace

bool isolated() { return isolation().ok; }

const std::string& isolationError() { return isolation().error; }

int run(const std::string& executable, const std::vector<std::string>& arguments) {
    try {
        return Subprocess::launch(executable, arguments)->waitUntilExit();
    } catch (const std::exception&) {
        return 127;
    }
}

void addEn0(const std::string& cidr) {
    const std::string ip = ipTool();
    const std::vector<std::vector<std::string>> steps = {
        {"link", "add", "en0", "type", "veth", "peer", "name", "en0p"},
        {"addr", "add", cidr, "dev", "en0"},
        {"link", "set", "en0p", "up"},
        {"link", "set", "en0", "up"},
    };
    for (const auto& step : steps) {
        if (run(ip, step) != 0) {
            std::string command = ip;
            for (const auto& part : step) command += " " + part;
            throw std::runtime_error("failed: " + command);
        }
    }
    // The veth carrier comes up a moment after the link.
    if (!waitUntilRunning("en0", true)) throw std::runtime_error("en0 never became RUNNING");
}

bool waitUntilRunning(const std::string& interfaceName, bool running, std::chrono::milliseconds timeout) {
    // Asked of the kernel, not of /sys, which shows the namespace it was mounted in.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool matched = false;
    while (!matched) {
        ifreq request{};
        std::strncpy(request.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
        const bool isRunning = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_RUNNING);
        matched = isRunning == running;
        if (matched || std::chrono::steady_clock::now() >= deadline) break;
        ::usleep(10000);
    }
    ::close(probe);
    return matched;
}

void raiseOpenFilesLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace orvanta::test
