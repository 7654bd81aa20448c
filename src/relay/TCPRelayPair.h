#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta {

class RelayListener;
class SplicePipe;

// One accepted connection of a TCPRelay and its outbound partner, moving the bytes of both
// directions on the I/O thread its sockets were accepted on. A direction waits until its
// source is readable, moves what is there through a pipe taken for the moment (or, without
// one, through the thread's scratch buffer) and sends it at once; what the other side does
// not take stays in flight, and the direction reads no more until it has gone. In flight is
// at most one pipe's worth, the direction's bound; idle, a pair holds no buffer at all.
// The end of either direction ends both (no half-close), once what was received has been
// written; an error of either socket, a paused one included, closes both at once.
class TCPRelayPair : public std::enable_shared_from_this<TCPRelayPair> {
public:
    // Told once, on the pair's thread, when the pair has closed by itself.
    using ClosedHandler = std::function<void(const TCPRelayPair*)>;

    TCPRelayPair(asio::ip::tcp::socket inbound, std::weak_ptr<RelayListener> relay, ClosedHandler onClosed);
    ~TCPRelayPair();
    TCPRelayPair(const TCPRelayPair&) = delete;
    TCPRelayPair& operator=(const TCPRelayPair&) = delete;

    // Connects the outbound side to host:port (numeric, or a name to resolve) and starts.
    void begin(const std::string& host, std::uint16_t port);
    // Closes both sockets before it returns; the pair then does nothing more and tells
    // nobody. From any thread.
    void close();

private:
    struct Direction;

    // All of these run with mutex_ held.
    void connected(const std::error_code& error);
    void pump(Direction& d);
    bool flush(Direction& d);
    void awaitReadable(Direction& d);
    void awaitWritable(Direction& d);
    void watchForFailure(Direction& d);
    void finishIfDrained();
    void lingerOn(asio::ip::tcp::socket& socket);
    void closeNow();
    void closeSockets();
    bool relayGone() const { return relay_.expired(); }
    Direction& direction(bool upward);

    std::mutex mutex_;
    asio::ip::tcp::socket inbound_;
    asio::ip::tcp::socket outbound_;
    asio::ip::tcp::resolver resolver_;
    std::unique_ptr<Direction> up_;                    // inbound to outbound
    std::unique_ptr<Direction> down_;                  // outbound to inbound
    std::unique_ptr<asio::steady_timer> lingerTimer_;  // once the pair has ended
    std::weak_ptr<RelayListener> relay_;
    ClosedHandler onClosed_;
    bool isConnected_ = false;
    bool closing_ = false;  // a direction has ended: what arrives now is dropped
    bool closed_ = false;   // ended: the handlers of the pumps do nothing more
};

}  // namespace orvanta
