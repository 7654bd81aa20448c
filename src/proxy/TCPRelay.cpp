#include "proxy/TCPRelay.h"

#include "proxy/ChunkQueue.h"
#include "proxy/PlatformError.h"
#include "proxy/RelayListenerStart.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

namespace orvanta {

using asio::ip::tcp;

namespace {

// How long accepting pauses when the process is out of descriptors or memory.
constexpr std::chrono::milliseconds acceptPause{100};

// Failures of one incoming connection, not of the listener: Linux hands pending network
// errors of the new connection to accept() (see accept(2)).
bool isNetworkAcceptError(const std::error_code& error) {
    switch (error.value()) {
        case ENETDOWN: case EPROTO: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
        case EOPNOTSUPP: case ENETUNREACH: case ECONNABORTED: case EINTR: return true;
        default: return false;
    }
}

// The process or the system is short of descriptors or memory: a passing state.
bool isResourceAcceptError(const std::error_code& error) {
    switch (error.value()) {
        case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: return true;
        default: return false;
    }
}

}  // namespace

// One accepted connection and its outbound partner, with a pump for each direction.
// Runs on the relay's queue with the relay's mutex held; once the relay is gone, on the
// queue alone (nothing else can reach the pair then). Each direction keeps one receive
// outstanding and does not wait for its writes, which queue in order; it pauses while its
// queue is full. The end of either direction closes both (no half-close), once what was
// already received has been written.
struct TCPRelay::Pair : std::enable_shared_from_this<Pair> {
    struct Direction {
        tcp::socket& from;
        tcp::socket& to;
        ChunkQueue queue;
        std::vector<char> buffer;  // the pending receive's
        bool receiving = false;
        bool writing = false;
        std::size_t inFlight = 0;  // chunks in the pending write
    };

    Pair(std::weak_ptr<TCPRelay> relay, tcp::socket accepted, const SerialQueue::Executor& executor)
        : relay(std::move(relay)), inbound(std::move(accepted)), outbound(executor), resolver(executor) {}

    template <class Body>
    void locked(Body&& body) {
        auto owner = relay.lock();
        std::unique_lock<std::mutex> guard;  // declared after owner: released first
        if (owner) guard = std::unique_lock(owner->mutex_);
        body(owner.get());
    }

    Direction& direction(bool upward) { return upward ? up : down; }

    void begin(const std::string& host, std::uint16_t port) {
        // Non-blocking, so that a write that the socket cannot take at once returns instead.
        std::error_code ignored;
        inbound.set_option(tcp::no_delay(true), ignored);
        inbound.non_blocking(true, ignored);
        receive(up, true);

        std::error_code notNumeric;
        const auto address = asio::ip::make_address(host, notNumeric);
        if (!notNumeric) {
            outbound.async_connect(tcp::endpoint(address, port), [self = shared_from_this()](std::error_code error) {
                self->locked([&](TCPRelay* owner) { self->connected(error, owner); });
            });
            return;
        }
        resolver.async_resolve(host, std::to_string(port),
                               [self = shared_from_this()](std::error_code error, tcp::resolver::results_type results) {
                                   self->locked([&](TCPRelay* owner) {
                                       if (self->closed) return;
                                       if (error || !owner) {
                                           self->close(owner);
                                           return;
                                       }
                                       asio::async_connect(self->outbound, results,
                                                           [self](std::error_code error, const tcp::endpoint&) {
                                                               self->locked([&](TCPRelay* owner) { self->connected(error, owner); });
                                                           });
                                   });
                               });
    }

    void connected(std::error_code error, TCPRelay* owner) {
        if (closed) return;
        // An outbound connection that cannot be made ends the inbound one too.
        if (error || !owner) {
            close(owner);
            return;
        }
        isConnected = true;
        std::error_code ignored;
        outbound.set_option(tcp::no_delay(true), ignored);
        outbound.non_blocking(true, ignored);
        receive(down, true);
        write(up);
        if (closing) closeWhenDrained(owner);
    }

    void receive(Direction& d, bool relayAlive) {
        if (!relayAlive || closed || d.receiving || d.queue.full()) return;
        d.receiving = true;
        d.buffer = d.queue.receiveBuffer();
        d.from.async_read_some(asio::buffer(d.buffer),
                               [self = shared_from_this(), upward = &d == &up](std::error_code error, std::size_t size) {
                                   self->locked([&](TCPRelay* owner) { self->received(self->direction(upward), error, size, owner); });
                               });
    }

    void received(Direction& d, std::error_code error, std::size_t size, TCPRelay* owner) {
        d.receiving = false;
        if (closed) return;
        if (closing) {
            // The pair is closing: what arrives now is read only so that the final close finds
            // no unread bytes (see closeWhenDrained), and is dropped.
            d.queue.recycle(std::move(d.buffer));
            if (error) closeWhenDrained(owner);
            else receive(d, owner != nullptr);
            return;
        }
        if (size > 0 && d.queue.empty() && !d.writing && (&d == &down || isConnected)) {
            // Nothing queued ahead: write at once, and queue only what the socket did not take.
            std::error_code writeError;
            const std::size_t written = d.to.write_some(asio::buffer(d.buffer.data(), size), writeError);
            if (writeError && writeError != asio::error::would_block && writeError != asio::error::try_again) {
                close(owner);
                return;
            }
            d.queue.push(std::move(d.buffer), size, writeError ? 0 : written);
        } else {
            d.queue.push(std::move(d.buffer), size);
        }
        write(d);
        if (error) {
            // End of stream or a failure: both sides close once the queues are written.
            closing = true;
            closeWhenDrained(owner);
            return;
        }
        // With the relay gone, what was received is still written, but nothing more is read.
        receive(d, owner != nullptr);
    }

    // Drops what a socket has received and nobody read: Linux answers the close of a socket
    // with unread bytes by a reset, which throws away what it has not yet sent.
    static void discardUnread(tcp::socket& socket) {
        std::array<char, 65536> scratch;
        std::error_code error;
        // Bounded, so that a peer that keeps sending cannot hold the queue here.
        for (int i = 0; i < 256 && !error; ++i) socket.read_some(asio::buffer(scratch), error);
    }

    void write(Direction& d) {
        if (closed || d.writing || d.queue.empty()) return;
        if (&d == &up && !isConnected) return;  // queued until the outbound connection is up
        d.writing = true;
        const auto buffers = d.queue.front();
        d.inFlight = buffers.size();
        asio::async_write(d.to, buffers, [self = shared_from_this(), upward = &d == &up](std::error_code error, std::size_t) {
            self->locked([&](TCPRelay* owner) { self->written(self->direction(upward), error, owner); });
        });
    }

    void written(Direction& d, std::error_code error, TCPRelay* owner) {
        d.writing = false;
        if (closed) return;
        if (error) {
            close(owner);
            return;
        }
        d.queue.pop(d.inFlight);
        d.inFlight = 0;
        write(d);
        receive(d, owner != nullptr);  // resumes a receive that waited for room
        if (closing) closeWhenDrained(owner);
    }

    void closeWhenDrained(TCPRelay* owner) {
        if (closed) return;
        if (up.writing || !up.queue.empty() || down.writing || !down.queue.empty()) return;
        discardUnread(inbound);                   // non-blocking since begin()
        if (isConnected) discardUnread(outbound);  // and this one since connected()
        close(owner);
    }

    // Closes both sockets; pending operations then complete as aborted and do nothing.
    // Takes the pair out of the relay's list unless the caller already did (owner null).
    void close(TCPRelay* owner) {
        if (closed) return;
        closed = true;
        std::error_code ignored;
        inbound.close(ignored);
        outbound.close(ignored);
        resolver.cancel();
        if (owner) owner->remove(this);
    }

    std::weak_ptr<TCPRelay> relay;
    tcp::socket inbound;
    tcp::socket outbound;
    tcp::resolver resolver;
    Direction up{inbound, outbound};
    Direction down{outbound, inbound};
    bool isConnected = false;
    bool closing = false;
    bool closed = false;
};

TCPRelay::TCPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort)
    : localIP_(std::move(localIP)),
      localPort_(localPort),
      remoteHost_(std::move(remoteHost)),
      remotePort_(remotePort),
      queue_("com.local.rilo.Orvanta.tcp-relay." + std::to_string(localPort)) {}

TCPRelay::~TCPRelay() {
    // The owner stops a relay before it lets it go; should it not, the port is still freed.
    // Pairs still running finish what they received and then end on their own.
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
    }
}

void TCPRelay::start() { RelayListenerStart::start<tcp>(*this); }

void TCPRelay::startBlocking(double timeoutSeconds) { RelayListenerStart::startBlocking<tcp>(*this, timeoutSeconds); }

std::error_code TCPRelay::openListener(const tcp::endpoint& endpoint) {
    std::lock_guard guard(mutex_);
    if (listener_ && listener_->is_open()) return {};
    auto listener = std::make_shared<tcp::acceptor>(queue_.executor());
    std::error_code error;
    listener->open(endpoint.protocol(), error);
    if (!error) listener->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) listener->bind(endpoint, error);
    if (!error) listener->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        std::error_code ignored;
        listener->close(ignored);
        return error;
    }
    listener_ = listener;
    accept(listener_, generation_);
    return {};
}

void TCPRelay::accept(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation) {
    acceptor->async_accept([weak = weak_from_this(), acceptor, generation](std::error_code error, tcp::socket socket) {
        if (auto self = weak.lock()) self->accepted(acceptor, generation, error, std::move(socket));
    });
}

void TCPRelay::accepted(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation,
                        std::error_code error, tcp::socket socket) {
    std::unique_lock guard(mutex_);
    // Accepted just as the relay stopped: the connection closes here, unforwarded.
    if (generation != generation_ || acceptor != listener_) return;
    if (error) {
        if (isNetworkAcceptError(error)) {
            // The connection that was to be accepted failed on its way in; the next may not.
            accept(acceptor, generation);
            return;
        }
        if (isResourceAcceptError(error)) {
            // Out of descriptors or memory for now: the connection waits in the backlog while
            // we pause (a level-triggered wake-up would spin) and then try again.
            pauseAccepting(acceptor, generation);
            return;
        }
        // The listener itself has failed; it stays, closed, until stop().
        std::error_code ignored;
        listener_->close(ignored);
        guard.unlock();
        if (onError) onError(platformError(error));
        return;
    }
    bridge(std::move(socket));
    accept(acceptor, generation);
}

void TCPRelay::pauseAccepting(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation) {
    if (!acceptPause_) acceptPause_ = std::make_shared<asio::steady_timer>(queue_.executor());
    acceptPause_->expires_after(acceptPause);
    acceptPause_->async_wait([weak = weak_from_this(), acceptor, generation](std::error_code error) {
        if (error) return;  // cancelled by stop()
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard guard(self->mutex_);
        if (generation != self->generation_ || acceptor != self->listener_ || !acceptor->is_open()) return;
        self->accept(acceptor, generation);
    });
}

void TCPRelay::bridge(tcp::socket inbound) {
    auto pair = std::make_shared<Pair>(weak_from_this(), std::move(inbound), queue_.executor());
    connections_.push_back(pair);
    pair->begin(remoteHost_, remotePort_);
}

void TCPRelay::remove(const Pair* pair) {
    std::erase_if(connections_, [pair](const std::shared_ptr<Pair>& entry) { return entry.get() == pair; });
}

void TCPRelay::stop() {
    std::lock_guard guard(mutex_);
    ++generation_;
    if (acceptPause_) acceptPause_->cancel();
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
        listener_.reset();
    }
    const auto pairs = std::move(connections_);
    connections_.clear();
    for (const auto& pair : pairs) pair->close(nullptr);
}

std::size_t TCPRelay::connectionCount() const {
    std::lock_guard guard(mutex_);
    return connections_.size() * 2;
}

bool TCPRelay::isListening() const {
    std::lock_guard guard(mutex_);
    return listener_ && listener_->is_open();
}

}  // namespace orvanta
