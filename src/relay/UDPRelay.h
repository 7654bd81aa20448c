#pragma once

#include "relay/DatagramQueue.h"
#include "relay/RelayListener.h"
#include "relay/UDPFlowBudget.h"

#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvanta {

// Listens for UDP datagrams on one local address and port and forwards them to one fixed
// remote host and port. Each source address and port of the listening socket is a flow
// with an outbound socket of its own, connected to the remote end; what comes back on it
// goes out from the listening socket to that source. Anyone who can reach the port can
// start flows, so they are bounded: a flow with no datagram either way for the idle
// time-out ends, and a new flow beyond the relay's cap (or its bridge's, see
// UDPFlowBudget) first ends the longest-idle flow, though never one that carries traffic.
// Empty datagrams are dropped. Never looks at the bytes and never logs. Idle, it holds its
// listening socket and its serial queue, nothing else. Make it with std::make_shared; the
// owner calls stop() before letting it go.
class UDPRelay : public RelayListener {
public:
    using Clock = UDPFlowBudget::Clock;

    struct Limits {
        Clock::duration idleTimeout = std::chrono::minutes(5);
        std::size_t maxFlows = 256;
        // A flow with a datagram this recent carries traffic: it is never ended for a new one.
        Clock::duration carriesTraffic = UDPFlowBudget::defaultCarriesTraffic;
    };

    UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort);
    // bridgeBudget, when given, is shared with the other UDP relays of the same bridge.
    UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort,
             Limits limits, std::shared_ptr<UDPFlowBudget> bridgeBudget);
    ~UDPRelay() override;

    // Live connections: each flow counts as two, its inbound side and its outbound socket.
    std::size_t connectionCount() const;

private:
    struct Flow;

    std::error_code openListener(const asio::ip::address& address) override;
    void closeAll() override;
    bool listenerOpen() const override;
    void failListener(std::unique_lock<std::mutex>& guard, std::error_code error);
    // Takes what is waiting and arms the next wait; the listener fails only when it can do neither.
    void receiveOrFail(std::unique_lock<std::mutex>& guard);

    // All of these run with mutex_ held.
    void awaitDatagrams();
    std::error_code receiveDatagrams();  // a failure of the listener itself
    void continueReceiving();
    void datagramsReady(const std::shared_ptr<asio::ip::udp::socket>& listener, std::uint64_t generation,
                        std::error_code error);
    // None when the caps leave no room for a new flow.
    std::shared_ptr<Flow> bridge(const asio::ip::udp::endpoint& source, Clock::time_point now);
    bool endIdlestFlow(Clock::time_point now);
    void armExpiry(Clock::time_point deadline);
    void expireIdleFlows();
    void cancel(Flow* flow);
    void resumeDatagrams();
    void reply(const asio::ip::udp::endpoint& destination, const char* data, std::size_t size);
    void awaitReplyRoom();
    void replyRoomReady(const std::shared_ptr<asio::ip::udp::socket>& listener, std::uint64_t generation,
                        std::error_code error);

    const Limits limits_;
    const std::shared_ptr<UDPFlowBudget> budget_;  // the bridge's, or none
    std::shared_ptr<asio::ip::udp::socket> listener_;
    std::map<asio::ip::udp::endpoint, std::shared_ptr<Flow>> flows_;  // by source
    std::vector<std::shared_ptr<Flow>> connections_;                  // in the order they came
    DatagramQueue replies_;                                 // waiting for room in the listening socket's send buffer
    std::vector<std::weak_ptr<Flow>> waitingForReplyRoom_;  // flows whose receive waits for replies_
    bool receiving_ = false;                                // a wait for datagrams is pending
    bool receivePaused_ = false;                            // a flow's outbound queue is full
    bool replying_ = false;                                 // a wait for send room is pending
    std::unique_ptr<asio::steady_timer> expiry_;            // made with the first flow
    bool expiryArmed_ = false;
    // No flow is idle long enough to be ended for a new one before this.
    Clock::time_point noIdleFlowBefore_{};
};

}  // namespace orvanta
