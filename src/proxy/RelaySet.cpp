#include "proxy/RelaySet.h"

#include "proxy/ProxyBridgeText.h"
#include "relay/RelayBindError.h"
#include "relay/TCPRelay.h"
#include "relay/UDPRelay.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

namespace orvanta {

RelaySet::RelaySet(FailureHandler onFailure, std::shared_ptr<UDPFlowBudget> flowBudget)
    : onFailure_(std::move(onFailure)), flowBudget_(std::move(flowBudget)) {}

std::function<void(const std::error_code&)> RelaySet::failureHandler(Role role, std::uint16_t port, std::uint64_t id,
                                                                     const char* transport) const {
    return [onFailure = onFailure_, role, port, id, transport](const std::error_code& error) {
        if (onFailure) onFailure({role, port, transport, error, id});
    };
}

std::uint16_t RelaySet::bindControlChannel(const std::string& localIP, const std::string& remoteHost,
                                           std::uint16_t devicePort, int maxAttempts, double timeoutSeconds,
                                           const LogFunction& log) {
    auto note = [&](const std::string& line) {
        if (log) log(line);
    };
    std::exception_ptr lastError = std::make_exception_ptr(RelayBindError(RelayBindError::Code::timedOut));

    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(std::max(maxAttempts, 0)) && devicePort + k <= 65535;
         ++k) {
        const auto localPort = static_cast<std::uint16_t>(devicePort + k);
        const std::uint64_t id = nextID_++;
        // Reports count only once the pair is up: a listener given up on here is not a failure.
        const auto armed = std::make_shared<std::atomic<bool>>(false);
        auto armedHandler = [&](const char* transport) {
            return [armed, inner = failureHandler(Role::controlChannel, localPort, id, transport)](
                       const std::error_code& error) {
                if (*armed) inner(error);
            };
        };

        auto tcp = std::make_shared<TCPRelay>(localIP, localPort, remoteHost, devicePort);
        tcp->onError = armedHandler("TCP");
        try {
            tcp->startBlocking(timeoutSeconds);
        } catch (const std::exception& error) {
            lastError = std::current_exception();
            if (k != 0) {
                note("local port " + std::to_string(localPort) + " unavailable for TCP (" +
                     ProxyBridgeText::plainDescription(error) + "), trying next\u2026");
            }
            continue;
        }

        auto udp =
            std::make_shared<UDPRelay>(localIP, localPort, remoteHost, devicePort, UDPRelay::Limits{}, flowBudget_);
        udp->onError = armedHandler("UDP");
        try {
            udp->startBlocking(timeoutSeconds);
        } catch (const std::exception& error) {
            tcp->stop();
            lastError = std::current_exception();
            note("local port " + std::to_string(localPort) + " usable for TCP but not UDP (" +
                 ProxyBridgeText::plainDescription(error) + "), trying next\u2026");
            continue;
        }

        if (k != 0) {
            note("local port " + std::to_string(devicePort) +
                 " was unavailable on this Mac \u2014 relaying the RemotePairing control channel on " +
                 std::to_string(localPort) + " instead.");
        }
        *armed = true;
        tcp_.insert(tcp_.begin(), std::move(tcp));
        udp_.insert(udp_.begin(), std::move(udp));
        covered_.insert(devicePort);
        held_.insert(id);
        hasControlChannel_ = true;
        return localPort;
    }
    std::rethrow_exception(lastError);
}

RelaySet::Pair RelaySet::open(Role role, const std::string& localIP, std::uint16_t port,
                              const std::string& remoteHost) {
    Pair pair;
    pair.id = nextID_++;
    pair.tcp = std::make_shared<TCPRelay>(localIP, port, remoteHost, port);
    pair.tcp->onError = failureHandler(role, port, pair.id, "TCP");
    pair.tcp->start();
    try {
        pair.udp = std::make_shared<UDPRelay>(localIP, port, remoteHost, port, UDPRelay::Limits{}, flowBudget_);
        pair.udp->onError = failureHandler(role, port, pair.id, "UDP");
        pair.udp->start();
    } catch (...) {
        pair.tcp->stop();
        throw;
    }
    return pair;
}

void RelaySet::openRange(const std::string& localIP, const std::string& remoteHost, std::uint32_t first,
                         std::uint32_t last, std::uint16_t skip) {
    std::vector<Pair> pairs;
    std::vector<RelayListener*> relays;
    for (std::uint32_t p = first; p <= last && p <= 65535; ++p) {
        const auto port = static_cast<std::uint16_t>(p);
        // Port 0 is no device port: a listener there would take any free port.
        if (port == skip || port == 0) continue;
        Pair pair;
        pair.id = nextID_++;
        pair.tcp = std::make_shared<TCPRelay>(localIP, port, remoteHost, port);
        pair.tcp->onError = failureHandler(Role::tunnelRange, port, pair.id, "TCP");
        pair.udp = std::make_shared<UDPRelay>(localIP, port, remoteHost, port, UDPRelay::Limits{}, flowBudget_);
        pair.udp->onError = failureHandler(Role::tunnelRange, port, pair.id, "UDP");
        relays.push_back(pair.tcp.get());
        relays.push_back(pair.udp.get());
        pairs.push_back(std::move(pair));
    }
    try {
        // Every I/O thread opens its share at once: a default range is thousands of listeners.
        RelayListener::startAll(relays);
    } catch (...) {
        RelayListener::stopAll(relays);
        throw;
    }
    for (Pair& pair : pairs) add(std::move(pair));
}

std::size_t RelaySet::rangeSize(std::uint32_t first, std::uint32_t last, std::uint16_t skip) {
    const std::uint32_t end = std::min<std::uint32_t>(last, 65535);
    if (end < first) return 0;
    std::size_t count = end - first + 1;
    if (skip >= first && skip <= end) --count;
    if (first == 0 && skip != 0) --count;  // port 0 gets no relay
    return count;
}

void RelaySet::add(Pair pair) {
    covered_.insert(pair.tcp->localPort());
    held_.insert(pair.id);
    tcp_.push_back(std::move(pair.tcp));
    udp_.push_back(std::move(pair.udp));
}

void RelaySet::stopPairsOn(std::uint16_t port) {
    for (std::size_t i = hasControlChannel_ ? 1 : 0; i < tcp_.size(); ++i) {
        if (tcp_[i]->localPort() != port) continue;
        tcp_[i]->stop();
        udp_[i]->stop();
    }
}

void RelaySet::closeAll() {
    std::vector<RelayListener*> relays;
    relays.reserve(tcp_.size() + udp_.size());
    for (const auto& relay : tcp_) relays.push_back(relay.get());
    for (const auto& relay : udp_) relays.push_back(relay.get());
    RelayListener::stopAll(relays);
    tcp_.clear();
    udp_.clear();
    covered_.clear();
    held_.clear();
    hasControlChannel_ = false;
}

}  // namespace orvanta
