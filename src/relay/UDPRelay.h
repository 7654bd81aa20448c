#pragma once

#include "relay/DatagramQueue.h"
#include "relay/RelayListener.h"

#include <asio/ip/udp.hpp>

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
// goes out from the listening socket to that source. Flows never expire; empty datagrams
// are dropped. Never looks at the bytes and never logs. Idle, it holds its listening socket
// and its serial queue, nothing else. Make it with std::make_shared; the owner calls
// stop() before letting it go.
class UDPRelay : public RelayListener {
public:
    UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort);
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
    std::shared_ptr<Flow> bridge(const asio::ip::udp::endpoint& source);
    void cancel(Flow* flow);
    void resumeDatagrams();
    void reply(const asio::ip::udp::endpoint& destination, const char* data, std::size_t size);
    void awaitReplyRoom();
    void replyRoomReady(const std::shared_ptr<asio::ip::udp::socket>& listener, std::uint64_t generation,
                        std::error_code error);

    std::shared_ptr<asio::ip::udp::socket> listener_;
    std::map<asio::ip::udp::endpoint, std::shared_ptr<Flow>> flows_;  // by source
    std::vector<std::shared_ptr<Flow>> connections_;                  // in the order they came
    DatagramQueue replies_;                                 // waiting for room in the listening socket's send buffer
    std::vector<std::weak_ptr<Flow>> waitingForReplyRoom_;  // flows whose receive waits for replies_
    bool receiving_ = false;                                // a wait for datagrams is pending
    bool receivePaused_ = false;                            // a flow's outbound queue is full
    bool replying_ = false;                                 // a wait for send room is pending
};

}  // namespace orvanta
