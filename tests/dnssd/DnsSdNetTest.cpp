// orvanta-dns-sd against real avahi-daemons on a LAN of namespaces: the capture sees the
// phone through it, and a registration is what another machine on the Wi-Fi sees, and only
// there.
#include "bonjour/BonjourCapture.h"
#include "netsupport/AvahiLan.h"
#include "netsupport/PrivateNetwork.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace orvanta::test {
namespace {

using std::chrono::seconds;

class DnsSdNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isolated()) GTEST_SKIP() << isolationError();
        lan = std::make_unique<AvahiLan>();
    }

    // orvanta-dns-sd -i en0 -P … for the phone's service at the computer's address.
    std::unique_ptr<Subprocess> registerProxy(std::uint16_t port) {
        const auto& phone = lan->phoneService();
        std::vector<std::string> arguments{"-i",
                                           "en0",
                                           "-P",
                                           phone.instanceName,
                                           AvahiLan::serviceType,
                                           "local",
                                           std::to_string(port),
                                           phone.hostName + ".local.",
                                           AvahiLan::computerAddress};
        arguments.insert(arguments.end(), phone.txt.begin(), phone.txt.end());
        return Subprocess::launch(
            ORVANTA_DNS_SD_PROGRAM, arguments,
            {.standardOutput = Subprocess::Output::discard, .standardError = Subprocess::Output::collect});
    }

    std::unique_ptr<AvahiLan> lan;
};

// The end of a zone dump's TXT line with these strings, in this order.
std::string txtLine(const std::vector<std::string>& strings) {
    std::string line = "TXT    ";
    for (const auto& string : strings) line += " \"" + string + "\"";
    return line + "\n";
}

struct Sightings {
    std::mutex mutex;
    std::vector<CapturedBonjourService> all;

    std::optional<CapturedBonjourService> last() {
        std::lock_guard lock(mutex);
        if (all.empty()) return std::nullopt;
        return all.back();
    }
};

TEST_F(DnsSdNetTest, TheCaptureSeesThePhoneWithItsPortAndTXTAndStillListsItAfter30Seconds) {
    // Started before the computer's bus and daemon exist: it waits for them.
    test::ScopedEnvironment environment;
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", lan->computer().busAddress());
    auto capture = std::make_shared<BonjourCapture>(ToolPaths{.dnsSd = ORVANTA_DNS_SD_PROGRAM});
    auto sightings = std::make_shared<Sightings>();
    capture->onServiceUpdated = [sightings](const CapturedBonjourService& service) {
        std::lock_guard lock(sightings->mutex);
        sightings->all.push_back(service);
    };
    capture->start("_remotepairing._tcp", "local");

    lan->phone().start();
    lan->startComputer();
    const auto& phone = lan->phoneService();
    // avahi's resolver reports an instance with an empty TXT when the TXT record is late (a
    // loaded machine, a slow phone) and reports again once it comes: wait for the TXT.
    ASSERT_TRUE(eventually([&] {
        const auto last = sightings->last();
        return last && !last->txt.empty();
    })) << lan->computer().daemonLog();
    const CapturedBonjourService first = *sightings->last();
    EXPECT_EQ(first.name, phone.instanceName);
    EXPECT_EQ(first.host, phone.hostName + ".local");
    EXPECT_EQ(first.port, phone.port);
    EXPECT_EQ(first.txt, (std::map<std::string, std::string>{{"identifier", "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61"},
                                                             {"authTag", "q0G4+vOa1w=="},
                                                             {"ver", "23"},
                                                             {"minVer", "17"},
                                                             {"flags", "0"}}));

    // The zone dump has the strings in the order they came off the wire.
    ASSERT_EQ(lan->txtOnTheWire(AvahiLan::phoneAddress, phone.instanceName), phone.txt);
    WatchedProcess zoneDump(ORVANTA_DNS_SD_PROGRAM, {"-Z", AvahiLan::serviceType, "local"});
    EXPECT_TRUE(zoneDump.waitFor(txtLine(phone.txt))) << zoneDump.output();

    // One set of lines however many ways the phone is seen (over IPv4 and IPv6 here).
    ASSERT_TRUE(eventually([&] {
        return lan->computer().run("/usr/bin/avahi-browse", {"-p", "-t", "-k", AvahiLan::serviceType}).find(";IPv6;") !=
               std::string::npos;
    }));
    const std::string ptrLine = "PTR     " + phone.instanceName + "._remotepairing._tcp\n";
    auto count = [](const std::string& text, const std::string& part) {
        std::size_t found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    // Once the next repeat is out, both resolvers have long answered.
    const std::string srvLine = "SRV     0 0 " + std::to_string(phone.port) + " ";
    const std::size_t repeats = count(zoneDump.output(), srvLine);
    EXPECT_TRUE(eventually([&] { return count(zoneDump.output(), srvLine) > repeats; }, seconds(10)));
    EXPECT_EQ(count(zoneDump.output(), ptrLine), 1u) << zoneDump.output();

    // A changed TXT record is reported.
    auto txt = phone.txt;
    txt[2] = "ver=24";
    lan->changePhoneTXT(txt);
    EXPECT_TRUE(eventually([&] { return sightings->last()->txt.at("ver") == "24"; }));

    // Avahi says nothing while a service stays; the program repeats it, so the app, which
    // forgets a service not seen for 15 to 20 s, still lists it.
    EXPECT_TRUE(eventually([&] { return sightings->last()->lastSeen >= first.lastSeen + seconds(30); }, seconds(45)));
    EXPECT_EQ(sightings->last()->host, phone.hostName + ".local");
    capture->stop();
}

TEST_F(DnsSdNetTest, ARegistrationIsSeenAtTheComputersAddressOnItsLinkOnlyAndWithdrawnOnSigterm) {
    // The computer's bus runs, its daemon not yet: the registration waits for it.
    lan->startComputerBus();
    auto registration = registerProxy(55000);
    lan->observer().start();
    lan->far().start();
    auto observed = lan->browse(lan->observer());
    auto farObserved = lan->browse(lan->far());
    lan->computer().start();

    const auto& phone = lan->phoneService();
    auto seen = [&] { return AvahiLan::resolved(observed->output(), phone.instanceName); };
    ASSERT_TRUE(eventually([&] { return !seen().empty(); })) << observed->output() << registration->standardError();
    for (const auto& service : seen()) {
        EXPECT_EQ(service.host, phone.hostName + ".local");
        EXPECT_EQ(service.address, AvahiLan::computerAddress);  // the phone's host name, the computer's address
        EXPECT_EQ(service.port, 55000);
    }
    // The TXT strings go out in argument order (the order the phone gave them), as the
    // observer's zone dump shows, which keeps the wire's order (the capture case checks it).
    auto observersDump = lan->observer().watch(ORVANTA_DNS_SD_PROGRAM, {"-Z", AvahiLan::serviceType, "local"});
    EXPECT_TRUE(observersDump->waitFor(txtLine(phone.txt))) << observersDump->output();

    // The far machine hears the computer itself, but nothing of the phone.
    EXPECT_TRUE(eventually([&] {
        return lan->far()
                   .run("/usr/bin/avahi-resolve", {"-4", "-n", "computer.local"})
                   .find(AvahiLan::computerFarAddress) != std::string::npos;
    }));
    EXPECT_EQ(farObserved->output().find(phone.instanceName), std::string::npos) << farObserved->output();

    // A restarted daemon gets the registration again.
    lan->computer().stopDaemon();
    ASSERT_TRUE(eventually([&] { return AvahiLan::gone(observed->output(), phone.instanceName); }));
    lan->computer().start();
    EXPECT_TRUE(eventually([&] { return !seen().empty(); })) << observed->output();

    // SIGTERM withdraws it at once.
    registration->terminate();
    const auto terminated = std::chrono::steady_clock::now();
    ASSERT_TRUE(registration->waitUntilExit(seconds(2)));
    EXPECT_FALSE(registration->terminatedBySignal());
    EXPECT_EQ(registration->terminationStatus(), 0) << registration->standardError();
    EXPECT_TRUE(eventually([&] { return AvahiLan::gone(observed->output(), phone.instanceName); },
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               seconds(2) - (std::chrono::steady_clock::now() - terminated))))
        << observed->output();
    EXPECT_EQ(farObserved->output().find(phone.instanceName), std::string::npos) << farObserved->output();
}

TEST_F(DnsSdNetTest, ARegistrationGivesWayToThePhoneItself) {
    lan->phone().start();
    lan->startComputer();
    auto registration = registerProxy(55000);
    ASSERT_TRUE(registration->waitUntilExit(seconds(20)));
    EXPECT_FALSE(registration->terminatedBySignal());
    EXPECT_NE(registration->terminationStatus(), 0);
    const std::string told = registration->standardError();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("collision"), std::string::npos) << told;
}

}  // namespace
}  // namespace orvanta::test
