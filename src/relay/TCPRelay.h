#pragma once

#include "relay/RelayListener.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvanta {

class TCPRelayPair;

// Listens on one local address and port and forwards every accepted TCP connection to one
// fixed remote host and port, and the replies back. A plain pipe: it never looks at the
// bytes, never logs, and has no connect or idle time-out. Idle, it holds its listening
// socket and its serial queue, nothing else. Its listener, the connection list and the
// failure report run on the relay's queue; each connection pair moves its bytes on an I/O
// thread of its own (see TCPRelayPair). Make it with std::make_shared; the owner calls
// stop() before letting it go.
class TCPRelay : public RelayListener {
public:
    TCPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort);
    ~TCPRelay() override;

    // Live connections, inbound and outbound alike.
    std::size_t connectionCount() const;

private:
    std::error_code openListener(const asio::ip::address& address) override;
    void closeAll() override;
    bool listenerOpen() const override;

    // All of these run with mutex_ held. The listener always has an accept or a pause
    // pending: accept() pauses when it cannot arm an accept, and an error from either means
    // that it could arm neither.
    std::error_code accept(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation);
    void accepted(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation,
                  std::error_code error, asio::ip::tcp::socket socket);
    std::error_code pauseAccepting(const std::shared_ptr<asio::ip::tcp::acceptor>& acceptor, std::uint64_t generation);
    void failListener(std::unique_lock<std::mutex>& guard, const std::error_code& error);
    void bridge(asio::ip::tcp::socket inbound);

    std::shared_ptr<asio::ip::tcp::acceptor> listener_;
    std::shared_ptr<asio::steady_timer> acceptPause_;  // made with the listener
    std::vector<std::shared_ptr<TCPRelayPair>> connections_;
    std::vector<std::weak_ptr<TCPRelayPair>> ended_;  // no longer relaying, maybe still lingering
};

}  // namespace orvanta
