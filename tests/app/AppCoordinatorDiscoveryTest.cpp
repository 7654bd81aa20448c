#include "app/AppCoordinator.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "meshvpn/tailscale/TailscaleAdapter.h"
#include "platform/RunLoop.h"
#include "support/CoordinatorHarness.h"

#include <gtest/gtest.h>

#include <atomic>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

class AppCoordinatorDiscoveryTest : public test::CoordinatorTest {
protected:
    CapturedBonjourService service(const std::string& name, const std::string& host, std::chrono::seconds age) {
        CapturedBonjourService s;
        s.name = name;
        s.serviceType = "_remotepairing._tcp";
        s.domain = "local";
        s.host = host;
        s.port = 49152;
        s.lastSeen = *now - age;
        return s;
    }

    std::vector<std::string> hosts() const {
        std::vector<std::string> result;
        for (const auto& s : coordinator->capturedServices()) result.push_back(s.host);
        return result;
    }

    std::shared_ptr<test::ScriptedProvider> addProvider(const std::string& id, bool installed = true) {
        auto provider = std::make_shared<test::ScriptedProvider>(*MeshVPNProviderRegistry::provider(id), installed);
        providers[id] = provider;
        return provider;
    }
};

TEST_F(AppCoordinatorDiscoveryTest, TicksDropServicesSeenMoreThanFifteenSecondsAgoAndPublishEachTime) {
    make();
    for (const auto& s : {service("A", "c.local", 16s), service("B", "a.local", 15s), service("C", "b.local", 10s)}) {
        AppCoordinatorTestAccess::captureService(*coordinator, s);
    }
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices().size() == 3; }));
    EXPECT_EQ(hosts(), (std::vector<std::string>{"a.local", "b.local", "c.local"}));

    coordinator->startDiscovery();
    EXPECT_TRUE(hasDiagnostic("Bonjour scan started (_remotepairing._tcp)"));
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices().size() == 2; }));
    EXPECT_EQ(hosts(), (std::vector<std::string>{"a.local", "b.local"}));  // exactly 15 s old stays

    const int before = publishes;
    EXPECT_TRUE(runUntil([&] { return publishes >= before + 3; }));  // nothing changes, every tick publishes
    EXPECT_EQ(coordinator->capturedServices().size(), 2u);
}

TEST_F(AppCoordinatorDiscoveryTest, OneServicePerHostAndNamesFromDevicectl) {
    make();
    AppCoordinatorTestAccess::captureService(*coordinator, service("First", "Test-iPhone.local", 0s));
    CapturedBonjourService later = service("00008110-001a2b3c0e58801e", "Test-iPhone.local", 0s);
    AppCoordinatorTestAccess::captureService(*coordinator, later);
    ASSERT_TRUE(runUntil([&] {
        return coordinator->capturedServices().size() == 1 &&
               coordinator->capturedServices()[0].name == "00008110-001a2b3c0e58801e";
    }));

    // The xcrun stand-in names UDID 00008110-001A2B3C0E58801E "Test iPhone".
    coordinator->refreshDeviceNames();
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices()[0].resolvedDeviceName.has_value(); }));
    EXPECT_EQ(coordinator->capturedServices()[0].resolvedDeviceName, std::optional<std::string>("Test iPhone"));
    EXPECT_EQ(coordinator->capturedServices()[0].lastSeen, later.lastSeen);

    // A service captured afterwards gets the known name at once.
    AppCoordinatorTestAccess::captureService(*coordinator, service("00008110-001A2B3C0E58801E", "Other.local", 0s));
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices().size() == 2; }));
    EXPECT_EQ(coordinator->capturedServices()[0].resolvedDeviceName, std::optional<std::string>("Test iPhone"));
}

// Hands every task to the test's run loop and counts what is posted.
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

    std::atomic<int> posts{0};

private:
    const std::shared_ptr<RunLoop> loop_;
};

TEST_F(AppCoordinatorDiscoveryTest, AFloodOfSightingsIsAppliedAndPublishedOncePerTurnOfTheMainQueue) {
    make();
    loop->drain();  // what the construction published
    const auto counting = std::make_shared<CountingMainQueue>(loop);
    MainQueue::install(counting);
    const auto hostOf = [](int i) { return "host-" + std::to_string(100000 + i) + ".local"; };

    // 5000 services and a second sighting of the first 100 arrive while the main queue
    // runs nothing else.
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i) AppCoordinatorTestAccess::captureService(*coordinator, service("I", hostOf(i), 1s));
    for (int i = 0; i < 100; ++i) AppCoordinatorTestAccess::captureService(*coordinator, service("J", hostOf(i), 0s));
    EXPECT_LE(counting->posts.load(), 1) << "one task takes every sighting that waits";
    const int publishedBefore = publishes;
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices().size() == count; }));
    loop->drain();
    EXPECT_EQ(publishes - publishedBefore, 1);
    EXPECT_EQ(coordinator->capturedServices()[0].name, "J");  // the later sighting of a host
    EXPECT_EQ(coordinator->capturedServices()[100].name, "I");
    EXPECT_EQ(coordinator->capturedServices().back().host, hostOf(count - 1));

    // Refreshes of known hosts, and a new one among them, in the next turn.
    AppCoordinatorTestAccess::captureService(*coordinator, service("K", hostOf(7), 0s));
    AppCoordinatorTestAccess::captureService(*coordinator, service("K", "a-new.local", 0s));
    AppCoordinatorTestAccess::captureService(*coordinator, service("K", hostOf(4000), 0s));
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices().size() == count + 1; }));
    EXPECT_EQ(coordinator->capturedServices()[0].host, "a-new.local");
    EXPECT_EQ(coordinator->capturedServices()[8].name, "K");
    EXPECT_EQ(coordinator->capturedServices()[4001].name, "K");
    AppCoordinatorTestAccess::captureService(*coordinator, service("L", hostOf(9), 0s));  // a refresh alone
    ASSERT_TRUE(runUntil([&] { return coordinator->capturedServices()[10].name == "L"; }));
}

TEST_F(AppCoordinatorDiscoveryTest, AFailedListingKeepsTheLastListAndASuccessClearsTheError) {
    auto tailscale = addProvider("tailscale");
    make();
    EXPECT_EQ(coordinator->installedProviders().size(), 1u);

    tailscale->script({{"phone", {"100.64.0.7"}, true}});
    coordinator->refreshDevices("tailscale");
    ASSERT_TRUE(runUntil([&] { return coordinator->devicesByProviderID().contains("tailscale"); }));
    EXPECT_TRUE(hasDiagnostic("Tailscale: listed 1 device(s)"));

    tailscale->script({}, "Tailscale is not running.");
    coordinator->refreshDevices("tailscale");
    ASSERT_TRUE(runUntil([&] { return coordinator->lastErrorByProviderID().contains("tailscale"); }));
    EXPECT_EQ(coordinator->lastErrorByProviderID().at("tailscale"), "Tailscale is not running.");
    EXPECT_EQ(coordinator->devicesByProviderID().at("tailscale").size(), 1u);
    EXPECT_TRUE(hasDiagnostic("Failed to fetch Tailscale device list: Tailscale is not running."));

    tailscale->script({});
    coordinator->refreshDevices("tailscale");
    ASSERT_TRUE(runUntil([&] { return !coordinator->lastErrorByProviderID().contains("tailscale"); }));
    EXPECT_TRUE(coordinator->devicesByProviderID().at("tailscale").empty());
    EXPECT_TRUE(hasDiagnostic("Tailscale: listed 0 device(s)"));

    coordinator->refreshDevices("unknown");  // ignored
    loop->drain();
    EXPECT_FALSE(coordinator->devicesByProviderID().contains("unknown"));
}

TEST_F(AppCoordinatorDiscoveryTest, ATailscaleToolThatFailsShowsItsPlainDescription) {
    environment.set("ORVANTA_TAILSCALE_EXIT", "1");
    environment.set("ORVANTA_TAILSCALE_STDERR", "failed to connect to local tailscaled");
    providers["tailscale"] = std::make_shared<TailscaleAdapter>(test::toolPath("tailscale"));
    make();
    ASSERT_EQ(coordinator->installedProviders().size(), 1u);
    coordinator->refreshAllInstalledProviders();
    ASSERT_TRUE(runUntil([&] { return coordinator->lastErrorByProviderID().contains("tailscale"); }));
    // The Tailscale client's errors have no wording for the user: their plain description is shown.
    const std::string expected = "processFailed(status: 1, stderr: \"failed to connect to local tailscaled\")";
    EXPECT_EQ(coordinator->lastErrorByProviderID().at("tailscale"), expected);
    EXPECT_TRUE(hasDiagnostic("Failed to fetch Tailscale device list: " + expected));
    EXPECT_FALSE(coordinator->devicesByProviderID().contains("tailscale"));
}

TEST_F(AppCoordinatorDiscoveryTest, OnlyInstalledProvidersAreListedAndPathsAreSetPerProvider) {
    auto tailscale = addProvider("tailscale", false);
    auto netbird = addProvider("netbird", true);
    make();
    ASSERT_EQ(coordinator->installedProviders().size(), 1u);
    EXPECT_EQ(coordinator->installedProviders()[0].id, "netbird");

    coordinator->refreshAllInstalledProviders();
    ASSERT_TRUE(runUntil([&] { return coordinator->devicesByProviderID().contains("netbird"); }));
    EXPECT_EQ(tailscale->listingCount(), 0);

    coordinator->setBinaryPath("", "tailscale");
    EXPECT_EQ(diagnosticTexts().back(), "CLI path for tailscale set to (default)");
    EXPECT_EQ(coordinator->binaryPath("tailscale"), std::optional<std::string>(""));
    coordinator->setBinaryPath("/opt/tailscale", "tailscale");
    EXPECT_EQ(diagnosticTexts().back(), "CLI path for tailscale set to /opt/tailscale");
    EXPECT_EQ(coordinator->binaryPath("tailscale"), std::optional<std::string>("/opt/tailscale"));
    EXPECT_EQ(coordinator->binaryPath("zerotier"), std::nullopt);

    tailscale->setInstalled(true);
    netbird->setInstalled(false);
    coordinator->setBinaryPath("/x", "nothing");  // no instance: still refreshes and logs
    EXPECT_EQ(diagnosticTexts().back(), "CLI path for nothing set to /x");
    ASSERT_EQ(coordinator->installedProviders().size(), 1u);
    EXPECT_EQ(coordinator->installedProviders()[0].id, "tailscale");
}

TEST_F(AppCoordinatorDiscoveryTest, NoInstalledProviderListsNothing) {
    auto tailscale = addProvider("tailscale", false);
    make();
    coordinator->refreshAllInstalledProviders();
    runFor(50ms);
    EXPECT_TRUE(coordinator->installedProviders().empty());
    EXPECT_EQ(tailscale->listingCount(), 0);
    EXPECT_TRUE(coordinator->devicesByProviderID().empty());
}

}  // namespace
}  // namespace orvanta
