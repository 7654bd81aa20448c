#pragma once

#include "netsupport/AvahiHost.h"
#include "netsupport/WatchedProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test {

// A Wi-Fi network of real avahi-daemons, for the tests of what the app captures and
// re-advertises: the test's own namespace is the computer, whose en0 sits on a bridge
// (multicast snooping off, or multicast may not flow) with a phone and an observer, each
// in a namespace of its own; and a second link, far0, to one more machine, where nothing of
// the phone's may ever appear. Every machine runs its own avahi-daemon; the computer, the
// observer and the far machine have a system bus of their own, the phone none (it only
// answers the network, announcing its RemotePairing service from a static service file).
// The phone and the computer speak mDNS over IPv4 and IPv6, as desktops do; the observer
// and the far machine over IPv4 only.
//
// Building the LAN starts nothing: the test starts each machine when it wants it. The
// computer's bus address is set in this process's environment (so every program the test
// starts talks to the computer's daemon) as soon as its bus runs.
class AvahiLan {
public:
    static constexpr const char* computerAddress = "192.0.2.10";
    static constexpr const char* phoneAddress = "192.0.2.20";
    static constexpr const char* observerAddress = "192.0.2.30";
    static constexpr const char* computerFarAddress = "198.18.0.10";
    static constexpr const char* farAddress = "198.18.0.20";
    static constexpr const char* serviceType = "_remotepairing._tcp";

    struct PhoneService {
        std::string instanceName = "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61";
        std::string hostName = "Test-iPhone";  // without ".local"
        std::uint16_t port = 49152;
        std::vector<std::string> txt = {"identifier=9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61",
                                        "authTag=q0G4+vOa1w==", "ver=23", "minVer=17", "flags=0"};
    };

    // Throws std::runtime_error when a namespace or link cannot be made.
    AvahiLan();
    explicit AvahiLan(PhoneService phone);
    ~AvahiLan();
    AvahiLan(const AvahiLan&) = delete;
    AvahiLan& operator=(const AvahiLan&) = delete;

    const PhoneService& phoneService() const { return phoneService_; }

    AvahiHost& phone() { return *phone_; }
    AvahiHost& computer() { return *computer_; }
    AvahiHost& observer() { return *observer_; }
    AvahiHost& far() { return *far_; }

    // The phone announces other TXT strings.
    void changePhoneTXT(std::vector<std::string> txt);

    // Starts the computer's bus and points this process's environment at it.
    void startComputerBus();
    void startComputer();

    // What a machine's avahi-browse sees of the service type, resolved, as it comes.
    std::unique_ptr<WatchedProcess> browse(AvahiHost& machine) const;

    // One resolved service in avahi-browse's parsable output:
    //   =;en0;IPv4;9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61;_remotepairing._tcp;local;Test-iPhone.local;192.0.2.10;55000;"ver=23"
    struct Resolved {
        std::string instanceName;  // as avahi-browse escapes it
        std::string host;
        std::string address;
        std::uint16_t port = 0;
        std::vector<std::string> txt;  // as printed, last to first (avahi-browse turns the wire's order round)
    };
    // The resolved lines since the last removal ("-") of the instance.
    static std::vector<Resolved> resolved(const std::string& browseOutput, const std::string& instanceName);
    // Whether the last word on the instance is its removal (or it was never seen).
    static bool gone(const std::string& browseOutput, const std::string& instanceName);

    // The instance's TXT strings as they go out on the wire, asked of the responder at the
    // address from the observer's namespace by a legacy unicast query. None when it did not
    // answer: the phone's daemon (root, no bus) does; daemons that dropped to the avahi user
    // in a namespace here were seen to leave such queries unanswered.
    std::optional<std::vector<std::string>> txtOnTheWire(const std::string& responderIP,
                                                         const std::string& instanceName) const;

    // Connects to ip:port from inside a machine's namespace, sends the text and gives what
    // came back (up to as many bytes); empty when nothing did.
    static std::string tcpRoundTrip(const AvahiHost& machine, const std::string& ip, std::uint16_t port,
                                    const std::string& text);

private:
    std::string name(const std::string& role) const;

    // The computer's bus for this process (and the children it starts) while the LAN lives.
    ScopedEnvironment environment_;
    PhoneService phoneService_;
    TemporaryDirectory folder_;
    std::vector<std::string> namespaces_;
    std::unique_ptr<AvahiHost> phone_;
    std::unique_ptr<AvahiHost> computer_;
    std::unique_ptr<AvahiHost> observer_;
    std::unique_ptr<AvahiHost> far_;
};

}  // namespace orvanta::test
