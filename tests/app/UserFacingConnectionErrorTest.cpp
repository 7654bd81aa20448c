#include "app/UserFacingConnectionError.h"

#include "bonjour/DNSServiceProxy.h"
#include "proxy/ProxyBridgeText.h"
#include "relay/RelayBindError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace orvanta {
namespace {

struct Case {
    const char* name;
    std::string raw;
    std::string provider;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kBusy = "A required local port is busy. Try again, or restart Orvanta.";
const std::string kPortChanged = "The device's debugging port may have changed. Try Scan port.";
const std::string kWrongPort = "Reached the device, but not on the wireless debugging port. Try Scan port.";
const std::string kGeneric = "Something went wrong while connecting.";

std::string busyDescription() { return std::make_error_code(std::errc::address_in_use).message(); }

// The texts the bridge really produces, and phrases no current text reaches.
std::vector<Case> cases() {
    using R = RemotePairingProbeResult;
    return {
        {"noLocalAddress", ProxyBridgeText::noLocalAddress("wlp2s0"), "Tailscale",
         "Couldn't determine this computer's network address."},
        {"stillLive", ProxyBridgeText::stillLive("iPhone.local", "devicectl tunnelState=connected"), "Tailscale",
         "The device is still on this computer's local network. Move it to a different Wi\u2011Fi before bridging. "
         "Cellular won't work."},
        {"refused", ProxyBridgeText::unreachable("100.64.0.2", 49152, R::refused, "Tailscale"), "Tailscale",
         kPortChanged},
        {"noResponse", ProxyBridgeText::unreachable("100.64.0.2", 49152, R::noResponse, "Netbird"), "Netbird",
         "The device isn't responding. Confirm Netbird is connected on the iPhone."},
        {"openButSilent", ProxyBridgeText::unreachable("100.64.0.2", 49152, R::openButSilent, "ZeroTier"), "ZeroTier",
         kWrongPort},
        {"scanNothingOpen", ProxyBridgeText::scanFailed("10.0.0.2", "Manual IP", {}), "Manual IP",
         "Couldn't reach the device. Confirm Manual IP is connected on the iPhone."},
        {"scanOpenPorts", ProxyBridgeText::scanFailed("10.0.0.2", "Tailscale", {50001, 50002}), "Tailscale",
         "Wireless debugging isn't available over Tailscale. On the iPhone, check Settings \u2192 Developer \u2192 "
         "Wireless Debugging."},
        {"controlChannelBusy", ProxyBridgeText::controlChannelFailed("TCP", 62078, busyDescription()), "Tailscale",
         kBusy},
        {"controlChannelOther",
         ProxyBridgeText::controlChannelFailed("UDP", 62078, std::make_error_code(std::errc::network_down).message()),
         "Tailscale", "The connection to the device was interrupted."},
        {"notEnoughOpenFiles", ProxyBridgeText::notEnoughOpenFiles(6358, 1200), "Tailscale",
         "Not enough open files for this bridge. Stop another bridge or raise the open-files limit, then switch it on "
         "again."},
        {"busyPlainDescription", busyDescription(), "Tailscale", kBusy},
        {"busySystemErrorWhat", std::system_error(EADDRINUSE, std::system_category(), "bind").what(), "Tailscale",
         kBusy},
        {"posixErrorCode", "The operation couldn't be completed. (Network.NWError POSIXErrorCode(rawValue: 48))",
         "Tailscale", kBusy},
        {"timedOut", "timedOut", "Tailscale", "timedOut"},
        {"relayBindError", RelayBindError(RelayBindError::Code::timedOut).what(), "Tailscale", "timedOut"},
        {"launchFailed",
         DNSServiceProxy::ProxyError::processLaunchFailed(std::make_error_code(std::errc::no_such_file_or_directory),
                                                          "No such file or directory")
             .what(),
         "Tailscale",
         DNSServiceProxy::ProxyError::processLaunchFailed(std::make_error_code(std::errc::no_such_file_or_directory),
                                                          "No such file or directory")
             .what()},
        {"upperCasePhrase", "HOST REFUSED THE CONNECTION", "Tailscale", kPortChanged},
        {"portMayHaveChanged", "the port may have changed", "Tailscale", kPortChanged},
        {"notSpeakingShort", "peer is not speaking RemotePairing", "Tailscale", kWrongPort},
        {"pathIsHealthy", "No RemotePairing here, but the path is healthy", "Netbird",
         "Wireless debugging isn't available over Netbird. On the iPhone, check Settings \u2192 Developer \u2192 "
         "Wireless Debugging."},
        {"noServiceFound", "No RemotePairing service found anywhere", "ZeroTier",
         "Couldn't find wireless debugging on the device. Confirm ZeroTier is connected on the iPhone."},
        {"bracketRemoved", "first  [detail] second", "Tailscale", "first second"},
        {"onlyFirstBracket", "a [x] b [y] c", "Tailscale", "a b [y] c"},
        {"unclosedBracket", "a [x b", "Tailscale", "a [x b"},
        {"trimmed", " \n\t launch failed \n", "Tailscale", "launch failed"},
        {"empty", "", "Tailscale", kGeneric},
        {"onlyWhiteSpace", " \n\t ", "Tailscale", kGeneric},
        {"onlyBracket", "  [nothing else]  ", "Tailscale", kGeneric},
        {"exactly160", std::string(160, 'x'), "Tailscale", std::string(160, 'x')},
        {"over160", std::string(200, 'y'), "Tailscale", std::string(157, 'y') + "\u2026"},
        // User-perceived characters: an e with a combining accent counts once, and is never split.
        {"graphemes161",
         [] {
             std::string s;
             for (int i = 0; i < 161; ++i) s += "e\u0301";
             return s;
         }(),
         "Tailscale",
         [] {
             std::string s;
             for (int i = 0; i < 157; ++i) s += "e\u0301";
             return s + "\u2026";
         }()},
        {"graphemes160",
         [] {
             std::string s;
             for (int i = 0; i < 160; ++i) s += "e\u0301";
             return s;
         }(),
         "Tailscale",
         [] {
             std::string s;
             for (int i = 0; i < 160; ++i) s += "e\u0301";
             return s;
         }()},
    };
}

class UserFacingConnectionErrorTest : public ::testing::TestWithParam<Case> {};

TEST_P(UserFacingConnectionErrorTest, WordsTheRawText) {
    const Case& c = GetParam();
    EXPECT_EQ(UserFacingConnectionError::message(c.raw, c.provider), c.expected) << "raw: " << c.raw;
}

INSTANTIATE_TEST_SUITE_P(Rules, UserFacingConnectionErrorTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserFacingConnectionErrorFullLowercase, MatchesPhrasesAfterFullCaseMapping) {
    // A capital I with dot lower-cases to two code points; the phrase after it still matches.
    EXPECT_EQ(UserFacingConnectionError::message("\u0130 STILL LIVE ON THE LOCAL NETWORK", "Tailscale").substr(0, 22),
              "The device is still on");
}

}  // namespace
}  // namespace orvanta
