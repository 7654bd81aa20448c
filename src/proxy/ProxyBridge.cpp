#include "proxy/ProxyBridge.h"

#include "bonjour/DNSServiceProxy.h"
#include "devicectl/DeviceCtlLister.h"
#include "network/LocalHostPresenceCheck.h"
#include "network/RemotePairingProbe.h"
#include "network/TunnelPortWatcher.h"
#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/OpenFiles.h"
#include "proxy/PresenceGate.h"
#include "proxy/ProxyBridgeText.h"
#include "relay/TCPRelay.h"
#include "relay/UDPFlowBudget.h"
#include "relay/UDPRelay.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <limits>
#include <thread>

namespace orvanta {

namespace {

constexpr double probeTimeout = 3.0;
constexpr double scanTimeout = 2.0;
constexpr double userProbeTimeout = 2.0;
constexpr double listenerTimeout = 2.0;

std::string scanRangeText() {
    return std::to_string(ProxyBridge::scanRange.lowerBound) + "-" + std::to_string(ProxyBridge::scanRange.upperBound);
}

}  // namespace

ProxyBridge::ProxyBridge(DeviceProfile profile, LocalIPFunction localIP, ToolPaths tools, ProxyBridgeProbes probes)
    : dnsProxy_(std::make_unique<DNSServiceProxy>(tools)),
      deviceCtlLister_(std::make_shared<DeviceCtlLister>(tools)),
      tunnelPortWatcher_(std::make_shared<TunnelPortWatcher>(tools)),
      profile_(std::move(profile)),
      localIP_(std::move(localIP)),
      probes_(std::move(probes)) {
    if (!probes_.tunnelState) {
        // Holds the lister, not the bridge: a start stage never keeps the bridge alive.
        probes_.tunnelState = [lister = deviceCtlLister_](const std::string& host) {
            return lister->tunnelState(host);
        };
    }
    if (!probes_.isHostPresent) probes_.isHostPresent = &LocalHostPresenceCheck::isHostCurrentlyPresent;
    if (!probes_.sleep) {
        probes_.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    }
    if (!probes_.probe) probes_.probe = &RemotePairingProbe::probe;
    if (!probes_.scan) {
        probes_.scan = [](const std::string& host, PortRange range, std::int64_t version, double timeout,
                          int concurrency, std::function<bool()> shouldContinue) {
            return RemotePairingProbe::scanForControlChannel(host, std::nullopt, range, version, timeout, concurrency,
                                                             {}, std::move(shouldContinue));
        };
    }
}

ProxyBridge::~ProxyBridge() { relaySet_.closeAll(); }

void ProxyBridge::postIfCurrent(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation,
                                std::function<void(ProxyBridge&)> step) {
    MainQueue::post([bridge, generation, step = std::move(step)] {
        const auto self = bridge.lock();
        if (self && self->generations_->generation == generation) step(*self);
    });
}

// The start sequence.

void ProxyBridge::start(bool scanIfPortStale) {
    stop();
    setState(ProxyBridgeState::pairing());
    const std::uint64_t generation = generations_->generation;

    const WiFiAddress local = localIP_ ? localIP_() : WiFiAddress{};
    if (!local.address || !local.interfaceName) {
        setState(ProxyBridgeState::error(ProxyBridgeText::noLocalAddress(local.interfaceLabel())));
        return;
    }
    registrationInterface_ = *local.interfaceName;

    StartContext context;
    context.bridge = weak_from_this();
    context.generations = generations_;
    context.probes = probes_;
    context.profile = profile_;
    context.providerDisplayName = profile_.providerDisplayName();
    context.onLog = onLog;
    context.generation = generation;
    context.localIP = *local.address;
    context.scanIfPortStale = scanIfPortStale;
    GlobalQueue::userInitiated().async([context = std::move(context)] { runStartStage(context); });
}

void ProxyBridge::StartContext::log(const std::string& line) const {
    if (onLog && !bridge.expired()) onLog(profile.displayName + ": " + line);
}

// On a global-queue thread: blocks through the gate's sleeps, the probe and the scan.
void ProxyBridge::runStartStage(const StartContext& context) {
    if (context.bridge.expired()) return;
    const DeviceProfile& profile = context.profile;

    const PresenceGate::Outcome gate = PresenceGate::run(
        profile.bonjourHost, {context.probes.tunnelState, context.probes.isHostPresent, context.probes.sleep});
    if (!gate.passed) {
        finish(context.bridge, context.generation,
               ProxyBridgeState::error(ProxyBridgeText::stillLive(profile.bonjourHost, gate.detail)));
        return;
    }
    if (context.bridge.expired()) return;

    const std::uint16_t port = profile.remotePairingPort;
    const RemotePairingProbeResult probe = context.probes.probe(
        profile.providerIP, port, wireProtocolVersion(profile.txtRecord), probeTimeout, probeTimeout);
    if (probe == RemotePairingProbeResult::speaksRemotePairing) {
        finishStart(context.bridge, context.generation, context.localIP, port);
        return;
    }
    context.log(profile.providerIP + ":" + std::to_string(port) + " did not respond to RemotePairing (" +
                ProxyBridgeText::probeReason(probe) + ").");

    if (context.scanIfPortStale) {
        scanAndStart(context);
    } else {
        finish(context.bridge, context.generation, ProxyBridgeState::error(unreachableMessage(profile, port, probe)));
    }
}

void ProxyBridge::scanAndStart(const StartContext& context) {
    const DeviceProfile& profile = context.profile;
    context.log("scanning device's current RemotePairing port (" + scanRangeText() + ")\u2026");

    const std::uint64_t scanGeneration = context.generations->scanGeneration;
    auto shouldContinue = [bridge = context.bridge, generations = context.generations, scanGeneration,
                           generation = context.generation] {
        return !bridge.expired() && generations->scanGeneration == scanGeneration &&
               generations->generation == generation;
    };
    const RemotePairingScanReport report =
        context.probes.scan(profile.providerIP, scanRange, wireProtocolVersion(profile.txtRecord), scanTimeout,
                            scanConcurrency, std::move(shouldContinue));

    if (report.remotePairingPort) {
        const std::uint16_t port = *report.remotePairingPort;
        context.log("new port found \u2192 " + std::to_string(port) + " (profile updated)");
        // Posted before finishStart, so the owner saves the port before the relays open.
        postIfCurrent(context.bridge, context.generation, [port](ProxyBridge& self) {
            if (self.onDiscoveredPort) self.onDiscoveredPort(port);
        });
        finishStart(context.bridge, context.generation, context.localIP, port);
        return;
    }
    finish(context.bridge, context.generation,
           ProxyBridgeState::error(
               ProxyBridgeText::scanFailed(profile.providerIP, context.providerDisplayName, report.openButSilent)));
}

void ProxyBridge::finish(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation, ProxyBridgeState state) {
    postIfCurrent(bridge, generation, [state = std::move(state)](ProxyBridge& self) { self.setState(state); });
}

void ProxyBridge::finishStart(const std::weak_ptr<ProxyBridge>& bridge, std::uint64_t generation, std::string localIP,
                              std::uint16_t devicePort) {
    postIfCurrent(bridge, generation, [localIP = std::move(localIP), devicePort](ProxyBridge& self) {
        self.performStart(localIP, devicePort);
    });
}

// The user's port scan.

void ProxyBridge::discoverDevicePort(std::function<void(const RemotePairingScanReport&)> completion) {
    const std::uint64_t scanGeneration = ++generations_->scanGeneration;
    log("port scan started (" + profile_.providerIP + ")");

    GlobalQueue::userInitiated().async([bridge = weak_from_this(), generations = generations_, probes = probes_,
                                        host = profile_.providerIP, port = profile_.remotePairingPort,
                                        version = wireProtocolVersion(profile_.txtRecord), scanGeneration,
                                        completion = std::move(completion)]() mutable {
        RemotePairingScanReport report;
        if (probes.probe(host, port, version, userProbeTimeout, userProbeTimeout) ==
            RemotePairingProbeResult::speaksRemotePairing) {
            report.remotePairingPort = port;
        } else {
            report = probes.scan(host, scanRange, version, scanTimeout, scanConcurrency,
                                 [bridge, generations, scanGeneration] {
                                     return !bridge.expired() && generations->scanGeneration == scanGeneration;
                                 });
        }
        // The completion moves to the main queue whole: whatever it holds is released there.
        MainQueue::post([bridge, report = std::move(report), completion = std::move(completion)] {
            if (report.remotePairingPort) {
                if (const auto self = bridge.lock(); self && self->onDiscoveredPort) {
                    self->onDiscoveredPort(*report.remotePairingPort);
                }
            }
            if (completion) completion(report);
        });
    });
}

void ProxyBridge::stop() {
    ++generations_->generation;
    ++generations_->scanGeneration;
    relaySet_.closeAll();
    tunnelPortWatcher_->onPort = std::function<void(std::uint16_t)>{};
    tunnelPortWatcher_->stop();
    dnsProxy_->stop();  // waits for dns-sd to exit
    if (state_ != ProxyBridgeState::idle()) setState(ProxyBridgeState::idle());
}

// Relay set-up.

void ProxyBridge::performStart(const std::string& localIP, std::uint16_t devicePort) {
    const std::uint64_t generation = generations_->generation;
    const DeviceProfile& profile = profile_;

    // Every UDP flow holds a descriptor and any host on the network can start one: the
    // bridge's relays share one cap on them.
    const auto flowBudget = std::make_shared<UDPFlowBudget>();
    // Checked before anything opens: a bridge short of descriptors would have its listeners
    // fail one by one, take the last descriptors of the bridges that run, and still say active.
    // It needs a TCP and a UDP listener for the control channel and each range port, a socket
    // for each UDP flow it may hold, and a margin.
    const std::size_t needed =
        2 * (RelaySet::rangeSize(profile.tunnelPortRangeStart, profile.tunnelPortRangeEnd, devicePort) + 1) +
        flowBudget->maxFlows() + openFilesMargin;
    if (auto shortage = openFilesShortage(needed)) {
        setState(ProxyBridgeState::error(std::move(*shortage)));
        return;
    }
    RelaySet relays(relayFailureHandler(generation), flowBudget);
    try {
        const std::weak_ptr<ProxyBridge> weak = weak_from_this();
        const std::uint16_t localPort =
            relays.bindControlChannel(localIP, profile.providerIP, devicePort, pairingBindAttempts, listenerTimeout,
                                      [this](const std::string& line) { log(line); });

        dnsProxy_->registerProxyRecord(profile.bonjourName, profile.serviceType, "local", localPort,
                                       profile.bonjourHost, localIP, registrationInterface_, profile.txtRecord);

        relays.openRange(localIP, profile.providerIP, profile.tunnelPortRangeStart, profile.tunnelPortRangeEnd,
                         devicePort);

        relaySet_ = std::move(relays);
        std::string line = "port " + std::to_string(devicePort);
        if (localPort != devicePort) line += " (relayed locally on " + std::to_string(localPort) + ")";
        // Counted as they are: a range listener that could not open has told its failure already.
        const auto listening = [](const auto& relays) {
            return std::count_if(relays.begin(), relays.end(), [](const auto& relay) { return relay->isListening(); });
        };
        log(line + " verified, " + std::to_string(listening(relaySet_.tcpRelays())) + " TCP + " +
            std::to_string(listening(relaySet_.udpRelays())) + " UDP relay open");
        setState(ProxyBridgeState::active());

        tunnelPortWatcher_->onPort = [weak, generation, localIP](std::uint16_t port) {
            MainQueue::post([weak, generation, localIP, port] {
                if (const auto self = weak.lock()) self->handleDiscoveredTunnelPort(port, generation, localIP);
            });
        };
        tunnelPortWatcher_->start();
    } catch (const std::exception& error) {
        relays.closeAll();  // the control channel and the range opened so far
        setState(ProxyBridgeState::error(ProxyBridgeText::plainDescription(error)));
    }
}

std::optional<std::string> ProxyBridge::openFilesShortage(std::size_t needed) {
    const auto limit = OpenFiles::softLimit();
    const auto used = OpenFiles::inUse();
    if (!limit || !used) return std::nullopt;  // no limit, or no way to count here
    const std::size_t free = *limit > *used ? *limit - *used : 0;
    if (needed <= free) return std::nullopt;
    return ProxyBridgeText::notEnoughOpenFiles(needed, free);
}

RelaySet::FailureHandler ProxyBridge::relayFailureHandler(std::uint64_t generation) {
    return [weak = weak_from_this(), generation, name = profile_.displayName,
            log = onLog](const RelaySet::Failure& failure) {
        if (weak.expired()) return;
        const std::string port = std::to_string(failure.port);
        const std::string transport = failure.transport;
        if (failure.role == RelaySet::Role::controlChannel) {
            MainQueue::post([weak, generation, failure] {
                if (const auto self = weak.lock()) self->handleCriticalRelayFailure(failure, generation);
            });
            return;
        }
        if (failure.role == RelaySet::Role::tunnelRange) {
            if (log)
                log(name + ": tunnel-range " + transport + " relay on port " + port +
                    " failed: " + failure.error.message());
            // Uncovered, a later report of the port from the watcher opens new relays for it.
            postIfCurrent(weak, generation, [port = failure.port](ProxyBridge& self) { self.relaySet_.uncover(port); });
            return;
        }
        // A discovered port's relay whose open failed was never added: the port stays
        // uncovered, so a later report tries again. One that fails later is only logged.
        MainQueue::post([weak, generation, failure, port, transport] {
            const auto self = weak.lock();
            if (!self) return;
            if (self->generations_->generation == generation && !self->relaySet_.holds(failure.pairID)) {
                self->log("failed to open relay for discovered tunnel port " + port + ": " + failure.error.message());
            } else {
                self->log("discovered-port " + transport + " relay on " + port + " failed: " + failure.error.message());
            }
        });
    };
}

void ProxyBridge::handleCriticalRelayFailure(const RelaySet::Failure& failure, std::uint64_t generation) {
    // A report from before a stop or restart is about relays that are gone.
    if (generations_->generation != generation) return;
    const std::string text =
        ProxyBridgeText::controlChannelFailed(failure.transport, failure.port, failure.error.message());
    log(text);
    setState(ProxyBridgeState::error(text));
}

void ProxyBridge::handleDiscoveredTunnelPort(std::uint16_t port, std::uint64_t generation, const std::string& localIP) {
    if (generations_->generation != generation || state_ != ProxyBridgeState::active() || port == 0 ||
        relaySet_.coveredPorts().contains(port)) {
        return;
    }
    const std::string portText = std::to_string(port);
    // An uncovered port may be a range port whose TCP or UDP relay failed while the other
    // still holds the port: that pair steps aside (stopped, it stays listed) for the new one.
    relaySet_.stopPairsOn(port);
    try {
        // A listener's open fails inside start(), which reports the error on the relay's
        // queue; that report then finds the pair not held, and logs the failed open.
        RelaySet::Pair pair = relaySet_.open(RelaySet::Role::discovered, localIP, port, profile_.providerIP);
        if (!pair.tcp->isListening() || !pair.udp->isListening()) {
            // The one that failed holds nothing and is not stopped, so its report still comes.
            if (pair.tcp->isListening()) pair.tcp->stop();
            if (pair.udp->isListening()) pair.udp->stop();
            return;
        }
        relaySet_.add(std::move(pair));
        log("live tunnel port " + portText + " discovered, relay open");
    } catch (const std::exception& error) {
        log("failed to open relay for discovered tunnel port " + portText + ": " +
            ProxyBridgeText::plainDescription(error));
    }
}

// Helpers.

void ProxyBridge::setState(ProxyBridgeState state) {
    state_ = std::move(state);
    if (onStateChanged) onStateChanged(state_);
}

void ProxyBridge::log(const std::string& line) const {
    if (onLog) onLog(profile_.displayName + ": " + line);
}

std::string ProxyBridge::unreachableMessage(const DeviceProfile& profile, std::uint16_t port,
                                            RemotePairingProbeResult probe) {
    return ProxyBridgeText::unreachable(profile.providerIP, port, probe, profile.providerDisplayName());
}

std::int64_t ProxyBridge::wireProtocolVersion(const std::map<std::string, std::string>& txtRecord) {
    constexpr std::int64_t fallback = 19;
    const auto found = txtRecord.find("ver");
    if (found == txtRecord.end()) return fallback;
    std::string_view text = found->second;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return fallback;
    std::string digits = negative ? "-" : "";
    digits.append(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return fallback;
    return value;
}

}  // namespace orvanta
