#include "app/BridgeRegistry.h"

#include "proxy/ProxyBridge.h"
#include "support/CoordinatorHarness.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Mode = test::ScriptedProbe::Mode;

// Both on loopback, so that an active bridge can listen on either without a namespace.
const WiFiAddress kStart{"en0", "127.0.0.1"};
const WiFiAddress kOther{"en0", "127.0.0.2"};
const WiFiAddress kStartOnCable{"eth0", "127.0.0.1"};
const WiFiAddress kNone{"en0", std::nullopt};

// What the held bridge is when the address changes.
enum class Held {
    pairing,                 // its probe holds the start
    active,                  // relays open, registered
    failedForWantOfAddress,  // started while the Wi-Fi had no address
    failedOtherwise,         // the phone refused
    unstarted,               // made for a port scan
    scanReplacementPending,  // failed for want of an address, then replaced by a scan's bridge
};

// Real bridges on stand-in tools and scripted probes: each bridge made gets a probe of its
// own, so that a restart's probes show what it was started with.
class BridgeRegistryTest : public test::CoordinatorTest {
protected:
    struct Made {
        DeviceProfile profile;
        bool reportsState;
        std::shared_ptr<test::ScriptedProbe> probe;
        std::shared_ptr<ProxyBridge> bridge;
    };

    void SetUp() override {
        test::CoordinatorTest::SetUp();
        registry = std::make_unique<BridgeRegistry>(
            [this](const DeviceProfile& p, bool reportsState) {
                auto probe = std::make_shared<test::ScriptedProbe>();
                probe->setMode(nextMode);
                auto bridge = std::make_shared<ProxyBridge>(
                    p, [this] { return current; }, dependencies().tools, probe->probes(probe));
                made.push_back({p, reportsState, probe, bridge});
                return bridge;
            },
            [this] { return current; });
    }

    void TearDown() override {
        for (const Made& m : made) m.probe->setMode(Mode::refuse);  // lets held starts end
        registry.reset();
        made.clear();
        test::CoordinatorTest::TearDown();
    }

    static DeviceProfile localProfile() {
        DeviceProfile p = profile();
        p.tunnelPortRangeStart = 0;  // the control channel alone
        p.tunnelPortRangeEnd = 0;
        return p;
    }

    // Brings the profile's bridge into the state; the stored copy has its switch on as asked
    // and a port that a scan saved since the bridge was made.
    void hold(Held kind, bool enabled) {
        const DeviceProfile p = localProfile();
        stored = p;
        stored.bridgeEnabled = enabled;
        stored.remotePairingPort = 49300;
        current = kStart;
        switch (kind) {
            case Held::pairing:
                nextMode = Mode::hold;
                registry->start(p, true, current);
                ASSERT_TRUE(runUntil([&] { return !made.back().probe->calls().empty(); }));
                break;
            case Held::active:
                nextMode = Mode::answer;
                registry->start(p, true, current);
                ASSERT_TRUE(runUntil([&] { return made.back().bridge->state() == ProxyBridgeState::active(); }, 10s))
                    << made.back().bridge->state().errorText();
                break;
            case Held::failedOtherwise:
                nextMode = Mode::refuse;
                registry->start(p, false, current);
                ASSERT_TRUE(runUntil([&] { return made.back().bridge->state().isError(); }));
                break;
            case Held::failedForWantOfAddress:
            case Held::scanReplacementPending:
                current = kNone;
                registry->start(p, true, current);
                ASSERT_TRUE(made.back().bridge->state().isError());
                if (kind == Held::scanReplacementPending) {
                    registry->bridgeForScan(p, stored);
                    ASSERT_EQ(made.back().profile, stored);  // replaced
                }
                break;
            case Held::unstarted: registry->bridgeForScan(p, stored); break;
        }
        nextMode = Mode::refuse;  // a restart's probe: refused, then a scan if it asked for one
    }

    // The bridges made by restarts since the mark.
    std::vector<Made> restartsSince(std::size_t mark) const {
        std::vector<Made> restarts;
        for (std::size_t i = mark; i < made.size(); ++i) {
            if (made[i].reportsState) restarts.push_back(made[i]);
        }
        return restarts;
    }

    std::unique_ptr<BridgeRegistry> registry;
    std::vector<Made> made;
    Mode nextMode = Mode::refuse;
    WiFiAddress current = kStart;
    DeviceProfile stored;
};

struct AddressChange {
    const char* name;
    Held held;
    bool enabled;  // the stored profile's switch
    std::vector<WiFiAddress> reports;
    int restarts;
    bool scans;  // the restart's start asks for a scan
};

const AddressChange kAddressChanges[] = {
    {"RunningGivenItsStartAddressAgain", Held::pairing, true, {kStart}, 0, false},
    {"RunningGivenAnotherAddress", Held::pairing, true, {kOther}, 1, false},
    {"ActiveGivenAnotherAddress", Held::active, true, {kOther}, 1, false},
    {"RunningGivenItsAddressOnAnotherInterface", Held::pairing, true, {kStartOnCable}, 1, false},
    {"RunningWhenTheAddressIsLost", Held::pairing, true, {kNone}, 0, false},
    {"RunningWhenTheAddressIsLostAndBack", Held::pairing, true, {kNone, kStart}, 1, false},
    {"ActiveWhenTheAddressIsLostAndBack", Held::active, true, {kNone, kStart}, 1, false},
    {"RunningWhenTheAddressIsLostBackAndReportedAgain", Held::pairing, true, {kNone, kStart, kStart}, 1, false},
    {"RunningWhenTheAddressIsLostThenAnother", Held::pairing, true, {kNone, kOther}, 1, false},
    {"FailedForWantOfAnAddressWhenOneArrives", Held::failedForWantOfAddress, true, {kStart}, 1, true},
    {"FailedForWantOfAnAddressLostAgainThenOne", Held::failedForWantOfAddress, true, {kNone, kStart}, 1, true},
    {"FailedForWantOfAnAddressSwitchedOff", Held::failedForWantOfAddress, false, {kStart}, 0, false},
    {"FailedOtherwiseGivenAnotherAddress", Held::failedOtherwise, true, {kOther}, 0, false},
    {"FailedOtherwiseWhenTheAddressIsLostAndBack", Held::failedOtherwise, true, {kNone, kStart}, 0, false},
    {"UnstartedGivenAnotherAddress", Held::unstarted, true, {kOther}, 0, false},
    {"AScanReplacementPendingWhenAnAddressArrives", Held::scanReplacementPending, true, {kStart}, 1, true},
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const AddressChange& change, std::ostream* out) { *out << change.name; }

class BridgeRegistryAddressTest : public BridgeRegistryTest, public ::testing::WithParamInterface<AddressChange> {};

TEST_P(BridgeRegistryAddressTest, RestartsWhatMustMoveAndOnlyThat) {
    const AddressChange& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(hold(c.held, c.enabled));
    const std::size_t mark = made.size();
    for (const WiFiAddress& report : c.reports) {
        current = report;
        if (report.address) {
            registry->addressArrived(report, {stored});
        } else {
            registry->addressLost();
        }
    }

    const std::vector<Made> restarts = restartsSince(mark);
    ASSERT_EQ(restarts.size(), static_cast<std::size_t>(c.restarts));
    if (restarts.empty()) {
        EXPECT_TRUE(registry->isHeld(stored.id(), made.back().bridge.get()));
        return;
    }
    const Made& restart = restarts.back();
    EXPECT_EQ(restart.profile, stored);  // the stored copy, with the port a scan saved
    EXPECT_TRUE(registry->isHeld(stored.id(), restart.bridge.get()));
    EXPECT_EQ(made[mark - 1].bridge->state(), ProxyBridgeState::idle());  // the bridge it replaced is stopped
    ASSERT_TRUE(runUntil([&] { return restart.bridge->state().isError(); }));
    std::vector<std::string> calls{"198.51.100.7:49300"};
    if (c.scans) calls.push_back("scan 198.51.100.7");
    EXPECT_EQ(restart.probe->calls(), calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, BridgeRegistryAddressTest, ::testing::ValuesIn(kAddressChanges),
                         [](const ::testing::TestParamInfo<AddressChange>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta
