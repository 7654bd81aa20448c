#include "proxy/RelaySet.h"

#include "relay/TCPRelay.h"
#include "relay/UDPRelay.h"

#include <algorithm>
#include <utility>

namespace orvanta {

RelaySet::RelaySet(FailureHandler onFailure, std::shared_ptr<UDPFlowBudget> flowBudget)
    : onFailure_(std::move(onFailure)), flowBudget_(std::move(flowBudget)) {}

void RelaySet::addControlChannel(std::shared_ptr<TCPRelay> tcp, std::shared_ptr<UDPRelay> udp,
                                 std::uint16_t devicePort) {
    tcp_.insert(tcp_.begin(), std::move(tcp));
    udp_.insert(udp_.begin(), std::move(udp));
    covered_.insert(devicePort);
    hasControlChannel_ = true;
}

RelaySet::Pair RelaySet::open(Role role, const std::string& localIP, std::uint16_t port,
                              const std::string& remoteHost) {
    Pair pair;
    pair.id = nextID_++;
    auto handler = [onFailure = onFailure_, role, port, id = pair.id](const char* transport) {
        return [onFailure, role, port, id, transport](const std::error_code& error) {
            if (onFailure) onFailure({role, port, transport, error, id});
        };
    };
    pair.tcp = std::make_shared<TCPRelay>(localIP, port, remoteHost, port);
    pair.tcp->onError = handler("TCP");
    pair.tcp->start();
    try {
        pair.udp = std::make_shared<UDPRelay>(localIP, port, remoteHost, port, UDPRelay::Limits{}, flowBudget_);
        pair.udp->onError = handler("UDP");
        pair.udp->start();
    } catch (...) {
        pair.tcp->stop();
        throw;
    }
    return pair;
}

void RelaySet::openRange(const std::string& localIP, const std::string& remoteHost, std::uint32_t first,
                         std::uint32_t last, std::uint16_t skip) {
    const std::size_t before = tcp_.size();
    try {
        for (std::uint32_t p = first; p <= last && p <= 65535; ++p) {
            const auto port = static_cast<std::uint16_t>(p);
            // Port 0 is no device port: a listener there would take any free port.
            if (port == skip || port == 0) continue;
            add(open(Role::tunnelRange, localIP, port, remoteHost));
        }
    } catch (...) {
        for (std::size_t i = before; i < tcp_.size(); ++i) {
            tcp_[i]->stop();
            udp_[i]->stop();
        }
        throw;
    }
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
    for (const auto& relay : tcp_) relay->stop();
    for (const auto& relay : udp_) relay->stop();
    tcp_.clear();
    udp_.clear();
    covered_.clear();
    held_.clear();
    hasControlChannel_ = false;
}

}  // namespace orvanta
