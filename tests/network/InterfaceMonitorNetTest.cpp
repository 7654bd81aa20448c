#include "network/InterfaceMonitor.h"

#include "netsupport/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace orvanta {

void PrintTo(const WiFiAddress& change, std::ostream* out) {
    *out << change.interfaceName.value_or("(no interface)") << " " << change.address.value_or("(no address)");
}

namespace {

using namespace std::chrono_literals;
using Address = std::optional<std::string>;

const char* const ip = "/usr/sbin/ip";

class InterfaceMonitorNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    }

    void ipMust(const std::vector<std::string>& arguments) { ASSERT_EQ(test::run(ip, arguments), 0); }
};

// Collects what a monitor reports.
template <typename Report = Address>
class Calls {
public:
    void add(const Report& address) {
        std::lock_guard lock(mutex_);
        calls_.push_back(address);
        changed_.notify_all();
    }
    // The calls once there are at least `count` of them (or after a generous time-out).
    std::vector<Report> waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 30s, [&] { return calls_.size() >= count; });
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> calls_;
};

TEST_F(InterfaceMonitorNetTest, ReportsEachChangeOfTheEn0AddressExactlyOnce) {
    Calls<> calls;
    auto monitor = std::make_shared<InterfaceMonitor>(InterfaceMonitor::InterfaceType::wifi);
    monitor->onChange = [&calls](const WiFiAddress& change) { calls.add(change.address); };
    monitor->start();  // no en0 yet: none equals the initial none, no call

    test::addEn0("192.0.2.10/24");
    std::vector<Address> expected{"192.0.2.10"};
    EXPECT_EQ(calls.waitFor(1), expected);

    // Changes that leave the first address as it is: no call. Each is followed by one
    // that calls, so a stray call would show in the list.
    ipMust({"addr", "replace", "192.0.2.10/24", "dev", "en0"});
    ipMust({"link", "set", "en0p", "down"});
    ipMust({"link", "set", "en0p", "up"});
    ipMust({"addr", "add", "198.51.100.7/24", "dev", "en0"});

    // Moving to another network with the new address already there: one call.
    ipMust({"addr", "del", "192.0.2.10/24", "dev", "en0"});
    expected.push_back("198.51.100.7");
    EXPECT_EQ(calls.waitFor(2), expected);

    // Losing the address, then getting another: none once, then the new one.
    ipMust({"addr", "del", "198.51.100.7/24", "dev", "en0"});
    expected.push_back(std::nullopt);
    EXPECT_EQ(calls.waitFor(3), expected);
    ipMust({"addr", "add", "203.0.113.5/24", "dev", "en0"});
    expected.push_back("203.0.113.5");
    EXPECT_EQ(calls.waitFor(4), expected);
}

TEST_F(InterfaceMonitorNetTest, TheFirstLookReportsAnAddressAlreadyThere) {
    test::addEn0("192.0.2.10/24");
    Calls<> calls;
    auto monitor = std::make_shared<InterfaceMonitor>();
    monitor->onChange = [&calls](const WiFiAddress& change) { calls.add(change.address); };
    monitor->start();
    monitor->start();  // a second start adds no second watcher
    EXPECT_EQ(calls.waitFor(1), std::vector<Address>{"192.0.2.10"});

    ipMust({"addr", "del", "192.0.2.10/24", "dev", "en0"});
    EXPECT_EQ(calls.waitFor(2), (std::vector<Address>{"192.0.2.10", std::nullopt}));
}

// Without an en0 the default route's link serves: moving the route to another link (a
// laptop going from Wi-Fi to a cable) moves the choice, with no address changing.
TEST_F(InterfaceMonitorNetTest, FollowsTheDefaultRouteToAnotherInterface) {
    for (const char* link : {"eth0", "eth1"}) {
        ipMust({"link", "add", link, "type", "veth", "peer", "name", std::string(link) + "p"});
        ipMust({"link", "set", link, "up"});
    }
    ipMust({"addr", "add", "10.2.0.2/24", "dev", "eth0"});
    ipMust({"addr", "add", "10.3.0.2/24", "dev", "eth1"});
    ipMust({"route", "add", "default", "dev", "eth0"});

    Calls<WiFiAddress> calls;
    auto monitor = std::make_shared<InterfaceMonitor>();
    monitor->onChange = [&calls](const WiFiAddress& change) { calls.add(change); };
    monitor->start();
    std::vector<WiFiAddress> expected{{"eth0", "10.2.0.2"}};
    EXPECT_EQ(calls.waitFor(1), expected);
    EXPECT_EQ(InterfaceMonitor::currentWiFiAddress(), expected.back());

    ipMust({"route", "replace", "default", "dev", "eth1"});
    expected.push_back({"eth1", "10.3.0.2"});
    EXPECT_EQ(calls.waitFor(2), expected);

    // No default route and no Wi-Fi: no interface, no address, reported once.
    ipMust({"route", "del", "default", "dev", "eth1"});
    expected.push_back({});
    EXPECT_EQ(calls.waitFor(3), expected);
}

TEST_F(InterfaceMonitorNetTest, CurrentIPv4AddressOfAnInterface) {
    test::addEn0("192.0.2.10/24");
    ipMust({"addr", "add", "192.0.2.11/24", "dev", "en0"});
    // en0p gets no IPv4 address; an IPv6 one where the kernel has IPv6.
    test::run(ip, {"-6", "addr", "add", "2001:db8::20/64", "dev", "en0p", "nodad"});

    const std::pair<std::string, Address> cases[] = {
        {"lo", "127.0.0.1"},        {"en0", "192.0.2.10"},  // the first of two
        {"en0p", std::nullopt},     {"EN0", std::nullopt}, {"en", std::nullopt},
        {"missing0", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, address] : cases) {
        EXPECT_EQ(InterfaceMonitor::currentIPv4Address(name), address) << "interface \"" << name << "\"";
    }
}

}  // namespace
}  // namespace orvanta
