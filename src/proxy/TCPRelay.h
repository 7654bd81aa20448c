#pragma once

#include "platform/SerialQueue.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

// Listens on one local address and port and forwards every accepted TCP connection to one
// fixed remote host and port, and the replies back. A plain pipe: it never looks at the
// bytes, never logs, and has no connect or idle time-out. Idle, it holds its listening
// socket and its serial queue, nothing else. Make it with std::make_shared; the owner
// calls stop() before letting it go.
class TCPRelay : public std::enable_shared_from_this<TCPRelay> {
public:
    TCPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort);
    ~TCPRelay();
    TCPRelay(const TCPRelay&) = delete;
    TCPRelay& operator=(const TCPRelay&) = delete;

    // Opens the listener and returns at once. Throws only when the parameters cannot make a
    // listener (local address text that is not a numeric address); a bind or listen failure,
    // like any later failure of the listener, goes to onError on the relay's queue.
    void start();
    // Opens the listener on the relay's queue and blocks until it is up. Throws the
    // listener's own error as std::system_error (busy port: "Address already in use"), or
    // RelayBindError::timedOut when the queue did not get to it in time; either way no
    // listener is kept. Never call it on the relay's queue.
    void startBlocking(double timeoutSeconds);
    // Closes the listener and every connection before it returns, so the port can be bound
    // again at once. Calling it again, or before any start, does nothing.
    void stop();

    // Called on the relay's queue when the listener fails after a start. Set it before starting.
    std::function<void(const std::error_code&)> onError;

    const std::string& localIP() const noexcept { return localIP_; }
    std::uint16_t localPort() const noexcept { return localPort_; }
    const std::string& remoteHost() const noexcept { return remoteHost_; }
    std::uint16_t remotePort() const noexcept { return remotePort_; }
    const SerialQueue& queue() const noexcept { return queue_; }

    // Live connections, inbound and outbound alike.
    std::size_t connectionCount() const;
    // Whether a listener is open and accepting.
    bool isListening() const;

private:
    friend struct RelayListenerStart;

    struct Pair;

    // Opens, binds and starts the listener; with mutex_ held inside.
    std::error_code openListener(const asio::ip::tcp::endpoint& endpoint);
    void accept(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation);
    void accepted(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation,
                  std::error_code error, asio::ip::tcp::socket socket);
    void pauseAccepting(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation);
    void bridge(asio::ip::tcp::socket inbound);
    void remove(const Pair* pair);

    const std::string localIP_;
    const std::uint16_t localPort_;
    const std::string remoteHost_;
    const std::uint16_t remotePort_;
    const SerialQueue queue_;

    // Guards everything below, and every socket of the relay: the queue works on them
    // while the owner's thread may be stopping the relay.
    mutable std::mutex mutex_;
    std::shared_ptr<asio::ip::tcp::acceptor> listener_;
    std::shared_ptr<asio::steady_timer> acceptPause_;  // made on the first pause
    std::vector<std::shared_ptr<Pair>> connections_;
    // Bumped by stop(): completions of an earlier listener do nothing.
    std::uint64_t generation_ = 0;
};

}  // namespace orvanta
