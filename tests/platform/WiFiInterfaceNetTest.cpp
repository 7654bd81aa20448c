#include "platform/WiFiInterface.h"

#include "netsupport/PrivateNetwork.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

const char* const ip = "/usr/sbin/ip";

// One link of a case. Wi-Fi is what sysfs says of a link, and no virtual link says it:
// a Wi-Fi link gets a tmpfs over its sysfs folder holding the entry the kernel would show.
struct LinkSpec {
    enum class Kind { cable, wireless, phy80211, tun, tap, tapMarkedWireless };
    std::string name;
    Kind kind = Kind::cable;
    std::string cidr;  // none when empty
    std::optional<int> defaultRouteMetric;
    bool up = true;
};

struct RuleCase {
    const char* what;
    std::vector<LinkSpec> links;
    std::optional<std::string> override;  // ORVANTA_INTERFACE; unset when none
    std::optional<std::string> expected;
};

using K = LinkSpec::Kind;

// Runs in the test's own network namespace and in a private mount namespace of the test
// thread, where /sys is mounted afresh so that it shows this network namespace's links.
class WiFiInterfaceNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        // The thread sanitizer starts a thread of its own beside the process's first one. Started
        // after unshare, it would share this thread's mount namespace and setns back would fail.
        std::thread([] {}).join();
        originalMounts_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(originalMounts_, 0) << std::strerror(errno);
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(::mount("sysfs", "/sys", "sysfs", 0, nullptr), 0) << std::strerror(errno);
        sysfsMounted_ = true;
    }

    void TearDown() override {
        removeLinks();
        if (sysfsMounted_) ::umount2("/sys", MNT_DETACH);
        if (originalMounts_ >= 0) {
            EXPECT_EQ(::setns(originalMounts_, CLONE_NEWNS), 0) << std::strerror(errno);
            ::close(originalMounts_);
        }
    }

    void must(const std::vector<std::string>& arguments) {
        std::string command = ip;
        for (const auto& argument : arguments) command += " " + argument;
        ASSERT_EQ(test::run(ip, arguments), 0) << command;
    }

    void addLink(const LinkSpec& link) {
        links_.push_back(link.name);
        switch (link.kind) {
            case K::cable:
            case K::wireless:
            case K::phy80211: must({"link", "add", link.name, "type", "veth", "peer", "name", link.name + "p"}); break;
            case K::tun: must({"tuntap", "add", link.name, "mode", "tun"}); break;
            case K::tap:
            case K::tapMarkedWireless: must({"tuntap", "add", link.name, "mode", "tap"}); break;
        }
        if (link.kind == K::wireless || link.kind == K::phy80211 || link.kind == K::tapMarkedWireless) {
            const std::filesystem::path folder = std::filesystem::path("/sys/class/net") / link.name;
            ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr), 0) << std::strerror(errno);
            overlays_.push_back(folder);
            std::filesystem::create_directory(folder / (link.kind == K::phy80211 ? "phy80211" : "wireless"));
        }
        if (!link.cidr.empty()) must({"addr", "add", link.cidr, "dev", link.name});
        if (link.up) must({"link", "set", link.name, "up"});
        if (link.defaultRouteMetric) {
            must({"route", "add", "default", "dev", link.name, "metric", std::to_string(*link.defaultRouteMetric)});
        }
    }

    void removeLinks() {
        for (const auto& folder : overlays_) ::umount2(folder.c_str(), MNT_DETACH);
        overlays_.clear();
        for (const auto& name : links_) test::run(ip, {"link", "del", name});
        links_.clear();
    }

    test::ScopedEnvironment environment;

private:
    int originalMounts_ = -1;
    bool sysfsMounted_ = false;
    std::vector<std::filesystem::path> overlays_;
    std::vector<std::string> links_;
};

TEST_F(WiFiInterfaceNetTest, ChoosesTheInterfaceByTheRule) {
    const RuleCase cases[] = {
        {"an interface named en0 comes first",
         {{"en0", K::cable, "192.0.2.10/24"}, {"wlan0", K::wireless, "10.1.0.2/24", 100}},
         std::nullopt,
         "en0"},
        {"a Wi-Fi that carries a default route, even over a cable's route of lower metric",
         {{"eth0", K::cable, "10.2.0.2/24", 100},
          {"wlan1", K::wireless, "10.3.0.2/24"},
          {"wlan0", K::wireless, "10.1.0.2/24", 600}},
         std::nullopt,
         "wlan0"},
        {"phy80211 marks Wi-Fi as wireless/ does",
         {{"eth0", K::cable, "10.2.0.2/24", 100}, {"wlp2s0", K::phy80211, "10.1.0.2/24"}},
         std::nullopt,
         "wlp2s0"},
        {"a Wi-Fi that is up with an address, before the cable's default route",
         {{"eth0", K::cable, "10.2.0.2/24", 100}, {"wlan0", K::wireless, "10.1.0.2/24"}},
         std::nullopt,
         "wlan0"},
        {"a Wi-Fi that is down, or up without an address, does not count",
         {{"wlan0", K::wireless, "10.1.0.2/24", std::nullopt, false},
          {"wlan1", K::wireless, ""},
          {"eth0", K::cable, "10.2.0.2/24", 100}},
         std::nullopt,
         "eth0"},
        {"a cable only", {{"eth0", K::cable, "10.2.0.2/24", 100}}, std::nullopt, "eth0"},
        {"a cable without a default route", {{"eth0", K::cable, "10.2.0.2/24"}}, std::nullopt, std::nullopt},
        {"nothing but loopback", {}, std::nullopt, std::nullopt},
        {"tunnels and point-to-point links are passed over, whatever routes they carry",
         {{"tailscale0", K::tun, "100.64.0.5/32", 0},
          {"zt0", K::tapMarkedWireless, "10.147.17.5/24", 1},
          {"eth0", K::cable, "10.2.0.2/24", 100}},
         std::nullopt,
         "eth0"},
        {"a tunnel alone with the default route", {{"wt0", K::tun, "100.92.0.5/16", 0}}, std::nullopt, std::nullopt},
        {"ORVANTA_INTERFACE names one outright, present or not",
         {{"en0", K::cable, "192.0.2.10/24"}, {"eth0", K::cable, "10.2.0.2/24", 100}},
         "eth1",
         "eth1"},
        {"an empty ORVANTA_INTERFACE is no choice", {{"eth0", K::cable, "10.2.0.2/24", 100}}, "", "eth0"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const LinkSpec& link : c.links) ASSERT_NO_FATAL_FAILURE(addLink(link));
        if (c.override) {
            environment.set(WiFiInterface::overrideVariable, *c.override);
        } else {
            environment.unset(WiFiInterface::overrideVariable);
        }
        EXPECT_EQ(WiFiInterface::current(), c.expected);
        removeLinks();
    }
}

}  // namespace
}  // namespace orvanta
