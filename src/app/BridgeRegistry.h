#pragma once

#include "network/WiFiAddress.h"
#include "persistence/DeviceProfile.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

class ProxyBridge;

// The bridges the coordinator holds, at most one per profile id, with what each was started
// with, and the rule for which of them a change of the Wi-Fi address restarts.
//
// Main queue only. A bridge is taken out before it is stopped, so the idle report its stop
// posts no longer belongs to the profile (isHeld() says so). The owner makes the bridges,
// with its own handlers, through the function it gives at construction.
class BridgeRegistry {
public:
    // A bridge for the profile; without a state handler when reportsState is false (the
    // unstarted bridge of a port scan).
    using MakeBridge = std::function<std::shared_ptr<ProxyBridge>(const DeviceProfile& profile, bool reportsState)>;
    // This machine's Wi-Fi interface and its IPv4 address now.
    using AddressLookup = std::function<WiFiAddress()>;

    BridgeRegistry(MakeBridge makeBridge, AddressLookup currentAddress);
    // stopAll(): a bridge is stopped by its owner before it goes.
    ~BridgeRegistry();
    BridgeRegistry(const BridgeRegistry&) = delete;
    BridgeRegistry& operator=(const BridgeRegistry&) = delete;

    // Holds a new bridge for the profile and starts it; nothing may be held for the id.
    // startedAt is the address the start is given, read by the caller for its own line.
    void start(const DeviceProfile& profile, bool scanIfPortStale, const WiFiAddress& startedAt);
    // Stops the profile's bridge (waiting for its registration to end) and forgets it;
    // false when none was held.
    bool remove(const std::string& profileID);
    // Stops every bridge without a report: for an owner that is going.
    void stopAll();

    // The bridge the user's port scan of the profile runs on. A held bridge that is not
    // running is remade from the stored profile when that changed since the bridge copied
    // it (an edit that kept the id), so the scan reaches the address the user sees; with
    // none held, an unstarted bridge made from the profile is held from now on, and a second
    // scan runs on it and ends the first early.
    std::shared_ptr<ProxyBridge> bridgeForScan(const DeviceProfile& profile,
                                               const std::optional<DeviceProfile>& stored);

    // Whether the bridge is the one held for the id now: a removed or replaced bridge's
    // reports speak of relays that are gone.
    bool isHeld(const std::string& profileID, const ProxyBridge* bridge) const;
    // The ids whose bridge is pairing or active, in id order.
    std::vector<std::string> runningIDs() const;

    // The Wi-Fi has no address. Nothing restarts (a start could only fail, and the address
    // may come back to bridges that carry on), but what runs now restarts when one arrives.
    void addressLost();
    // The Wi-Fi has an address again, or another one. Restarts, with the stored copy of the
    // profile (a scan may have moved its port since the bridge copied it) and without a scan:
    // what ran when the address was lost; what runs but was started with another address or
    // interface (its listeners and registration must move). A bridge that failed only for
    // want of an address starts again as its start asked, while the stored profile's switch
    // is on. profiles are the stored ones.
    void addressArrived(const WiFiAddress& change, const std::vector<DeviceProfile>& profiles);

private:
    struct Held {
        std::shared_ptr<ProxyBridge> bridge;
        // The Wi-Fi interface and address of its last start; no address for one never started.
        WiFiAddress startedAt;
        bool scanIfPortStale = false;
        // Was running when the address was lost.
        bool awaitingAddress = false;
        // Its start failed only for want of an address, and a scan has since replaced it with
        // an unstarted bridge: it still starts when an address arrives.
        bool failedForWantOfAddress = false;
    };

    // Replaces the held bridge with one made from the profile and starts that; no user line,
    // nothing saved.
    void restart(Held& held, const DeviceProfile& profile, bool scanIfPortStale);

    const MakeBridge makeBridge_;
    const AddressLookup currentAddress_;
    std::map<std::string, Held> held_;
};

}  // namespace orvanta
