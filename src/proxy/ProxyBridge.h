#pragma once

#include "network/RemotePairingProbeResult.h"
#include "network/RemotePairingScanReport.h"
#include "network/WiFiAddress.h"
#include "persistence/DeviceProfile.h"
#include "platform/ToolPaths.h"
#include "proxy/ProxyBridgeProbes.h"
#include "proxy/ProxyBridgeState.h"
#include "proxy/RelaySet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

class DNSServiceProxy;
class DeviceCtlLister;
class TCPRelay;
class TunnelPortWatcher;
class UDPRelay;

// Makes one stored phone, reachable at its mesh-VPN address, look local: checks that the
// phone has left the local network, finds its RemotePairing port, relays TCP and UDP from
// this machine's Wi-Fi address to it, re-advertises its service there and follows the tunnel
// ports the RemotePairing daemon reports.
//
// Owned through std::shared_ptr (std::make_shared); lives on the main queue. Every callback
// it hands to a queue or a thread holds it weakly, and nothing but the main queue ever holds
// it strongly, so its last release (which ends processes) runs on the main queue.
class ProxyBridge : public std::enable_shared_from_this<ProxyBridge> {
public:
    // The Wi-Fi interface and its address: relays listen on the address, the registration
    // is made on the interface.
    using LocalIPFunction = std::function<WiFiAddress()>;

    // Nothing starts. localIP gives this machine's current Wi-Fi interface and IPv4 address.
    ProxyBridge(DeviceProfile profile, LocalIPFunction localIP, ToolPaths tools = {}, ProxyBridgeProbes probes = {});
    // Stops the relays quietly; the registration and the watcher end their processes as
    // they go. The owner calls stop() first.
    ~ProxyBridge();
    ProxyBridge(const ProxyBridge&) = delete;
    ProxyBridge& operator=(const ProxyBridge&) = delete;

    // Main queue. Stops what runs, reports pairing, then checks presence, probes the stored
    // port (scanning when it is stale and scanIfPortStale) on the global queue, and opens
    // the relays back on the main queue.
    void start(bool scanIfPortStale);
    // Main queue. Ends everything; waits for the registration's dns-sd to exit. Reports idle
    // unless idle already. Every port is free again when it returns.
    void stop();
    // Main queue. The user's port scan: the stored port first, else the full range. Ends
    // any running scan of this bridge; completion runs on the main queue, also when the
    // bridge is gone by then.
    void discoverDevicePort(std::function<void(const RemotePairingScanReport&)> completion);

    const ProxyBridgeState& state() const noexcept { return state_; }
    const DeviceProfile& profile() const noexcept { return profile_; }
    const std::vector<std::shared_ptr<TCPRelay>>& relays() const noexcept { return relaySet_.tcpRelays(); }
    const std::vector<std::shared_ptr<UDPRelay>>& udpRelays() const noexcept { return relaySet_.udpRelays(); }
    const std::set<std::uint16_t>& coveredPorts() const noexcept { return relaySet_.coveredPorts(); }

    // Set once, right after construction.
    std::function<void(const ProxyBridgeState&)> onStateChanged;  // main queue
    std::function<void(std::uint16_t)> onDiscoveredPort;          // main queue
    std::function<void(const std::string&)> onLog;                // any thread

    static std::string unreachableMessage(const DeviceProfile& profile, std::uint16_t port,
                                          RemotePairingProbeResult probe);
    // The TXT "ver" value as a decimal integer, else 19.
    static std::int64_t wireProtocolVersion(const std::map<std::string, std::string>& txtRecord);

    static constexpr PortRange scanRange{49152, 65535};
    static constexpr int scanConcurrency = 96;
    static constexpr int pairingBindAttempts = 32;
    // Descriptors a start keeps free for the app's own work beside the bridge's sockets.
    static constexpr std::size_t openFilesMargin = 256;

private:
    friend struct ProxyBridgeTestAccess;

    // Read by scanning threads while the main queue changes them; shared so that a
    // scan's shouldContinue never needs the bridge itself.
    struct Generations {
        std::atomic<std::uint64_t> generation{0};      // counts stop()
        std::atomic<std::uint64_t> scanGeneration{0};  // counts stop() and user scans
    };

    // What the background stage of one start needs, copied so that it never touches the bridge.
    struct StartContext {
        std::weak_ptr<ProxyBridge> bridge;
        std::shared_ptr<Generations> generations;
        ProxyBridgeProbes probes;
        DeviceProfile profile;
        std::string providerDisplayName;
        std::function<void(const std::string&)> onLog;
        std::uint64_t generation = 0;
        std::string localIP;
        bool scanIfPortStale = false;

        void log(const std::string& line) const;
    };

    // Runs `step` on the main queue if the bridge still exists and no stop() came since
    // `generation` was read.
    static void postIfCurrent(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation,
                              std::function<void(ProxyBridge&)> step);

    static void runStartStage(const StartContext& context);
    static void scanAndStart(const StartContext& context);
    static void finish(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation, ProxyBridgeState state);
    static void finishStart(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation, std::string localIP,
                            std::uint16_t devicePort);

    void performStart(const std::string& localIP, std::uint16_t devicePort);
    // The error text when the open-files limit leaves fewer descriptors free than `needed`.
    static std::optional<std::string> openFilesShortage(std::size_t needed);
    void handleCriticalRelayFailure(const RelaySet::Failure& failure, std::uint64_t generation);
    void handleDiscoveredTunnelPort(std::uint16_t port, std::uint64_t generation, const std::string& localIP);
    // A relay set's failure handler for the start of `generation`: logs from the relay's
    // queue and hops to the main queue for what changes. A control-channel failure puts
    // the bridge in error.
    RelaySet::FailureHandler relayFailureHandler(std::uint64_t generation);
    void setState(ProxyBridgeState state);
    void log(const std::string& line) const;

    std::unique_ptr<DNSServiceProxy> dnsProxy_;
    std::shared_ptr<DeviceCtlLister> deviceCtlLister_;
    std::shared_ptr<TunnelPortWatcher> tunnelPortWatcher_;
    RelaySet relaySet_;
    ProxyBridgeState state_ = ProxyBridgeState::idle();
    const DeviceProfile profile_;
    const LocalIPFunction localIP_;
    std::string registrationInterface_;  // the interface of the running start's address
    const std::shared_ptr<Generations> generations_ = std::make_shared<Generations>();
    ProxyBridgeProbes probes_;
};

}  // namespace orvanta
