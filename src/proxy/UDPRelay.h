#pragma once

#include "platform/SerialQueue.h"
#include "proxy/DatagramQueue.h"

#include <asio/ip/udp.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

// Listens for UDP datagrams on one local address and port and forwards them to one fixed
// remote host and port. Each source address and port of the listening socket is a flow
// with an outbound socket of its own, connected to the remote end; what comes back on it
// goes out from the listening socket to that source. Flows never expire; empty datagrams
// are dropped. Never looks at the bytes and never logs. Idle, it holds its listening socket
// and its serial queue, nothing else. Make it with std::make_shared; the owner calls
// stop() before letting it go.
class UDPRelay : public std::enable_shared_from_this<UDPRelay> {
public:
    UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort);
    ~UDPRelay();
    UDPRelay(const UDPRelay&) = delete;
    UDPRelay& operator=(const UDPRelay&) = delete;

    // Opens the listener and returns at once. Throws only when the parameters cannot make a
    // listener (local address text that is not a numeric address); a bind failure, like any
    // later failure of the listener, goes to onError on the relay's queue.
    void start();
    // Opens the listener on the relay's queue and blocks until it is bound. Throws the
    // listener's own error as std::system_error (busy port: "Address already in use"), or
    // RelayBindError::timedOut when the queue did not get to it in time; either way no
    // listener is kept. Never call it on the relay's queue.
    void startBlocking(double timeoutSeconds);
    // Closes the listener and every flow before it returns, so the port can be bound again
    // at once. Calling it again, or before any start, does nothing.
    void stop();

    // Called on the relay's queue when the listener fails after a start. Set it before starting.
    std::function<void(const std::error_code&)> onError;

    const std::string& localIP() const noexcept { return localIP_; }
    std::uint16_t localPort() const noexcept { return localPort_; }
    const std::string& remoteHost() const noexcept { return remoteHost_; }
    std::uint16_t remotePort() const noexcept { return remotePort_; }
    const SerialQueue& queue() const noexcept { return queue_; }

    // Live connections: each flow counts as two, its inbound side and its outbound socket.
    std::size_t connectionCount() const;
    // Whether a listener is open and receiving.
    bool isListening() const;

private:
    friend struct RelayListenerStart;

    struct Flow;

    std::error_code openListener(const asio::ip::udp::endpoint& endpoint);
    void failListener(std::unique_lock<std::mutex>& guard, std::error_code error);

    // All of these run with mutex_ held.
    void awaitDatagrams();
    void datagramsReady(const std::shared_ptr<asio::ip::udp::socket>& listener, std::uint64_t generation,
                        std::error_code error);
    std::shared_ptr<Flow> bridge(const asio::ip::udp::endpoint& source);
    void cancel(Flow* flow);
    void resumeDatagrams();
    void reply(const asio::ip::udp::endpoint& destination, const char* data, std::size_t size);
    void awaitReplyRoom();
    void replyRoomReady(const std::shared_ptr<asio::ip::udp::socket>& listener, std::uint64_t generation,
                        std::error_code error);

    const std::string localIP_;
    const std::uint16_t localPort_;
    const std::string remoteHost_;
    const std::uint16_t remotePort_;
    const SerialQueue queue_;

    // Guards everything below, and every socket of the relay: the queue works on them
    // while the owner's thread may be stopping the relay.
    mutable std::mutex mutex_;
    std::shared_ptr<asio::ip::udp::socket> listener_;
    std::map<asio::ip::udp::endpoint, std::shared_ptr<Flow>> flows_;  // by source
    std::vector<std::shared_ptr<Flow>> connections_;                 // in the order they came
    DatagramQueue replies_;                  // waiting for room in the listening socket's send buffer
    std::vector<std::weak_ptr<Flow>> waitingForReplyRoom_;  // flows whose receive waits for replies_
    bool receiving_ = false;                 // a wait for datagrams is pending
    bool receivePaused_ = false;             // a flow's outbound queue is full
    bool replying_ = false;                  // a wait for send room is pending
    // Bumped by stop(): completions of an earlier listener do nothing.
    std::uint64_t generation_ = 0;
};

}  // namespace orvanta
