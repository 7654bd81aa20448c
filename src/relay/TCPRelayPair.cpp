#include "relay/TCPRelayPair.h"

#include "platform/SplicePipe.h"
#include "relay/RelayListener.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>

namespace orvanta {

using asio::ip::tcp;

namespace {

// Moves of one direction per turn of its thread before others get theirs.
constexpr int turnsPerWakeUp = 16;

// Where bytes go through user memory: without a pipe, and for bytes that are dropped.
// One per I/O thread, so that no connection holds a buffer of its own.
std::array<char, 65536>& scratch() {
    thread_local auto buffer = std::make_unique<std::array<char, 65536>>();
    return *buffer;
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Whether a socket reports an error or a hang-up (a reset peer, a dropped network).
bool hasFailed(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

// How long an ended pair's sockets wait for their peers to close after their own end of
// stream went out.
constexpr std::chrono::seconds lingerTime{5};

}  // namespace

struct TCPRelayPair::Direction {
    Direction(tcp::socket& from, tcp::socket& to, bool upward) : from(from), to(to), upward(upward) {}

    tcp::socket& from;
    tcp::socket& to;
    const bool upward;
    std::unique_ptr<SplicePipe> pipe;  // while bytes are in flight through it
    std::vector<char> leftover;        // without a pipe: what `to` did not take at once
    std::size_t leftoverAt = 0;
    bool reading = false;   // waiting for `from` to be readable
    bool writing = false;   // waiting for `to` to take more
    bool watching = false;  // waiting for an error of `from` while it is not read
    bool ended = false;     // `from` gave end of stream
    bool bulk = false;      // moving a stream: through a pipe

    bool inFlight() const { return (pipe && pipe->held() > 0) || leftoverAt < leftover.size(); }
};

TCPRelayPair::TCPRelayPair(tcp::socket inbound, std::weak_ptr<RelayListener> relay, ClosedHandler onClosed)
    : inbound_(std::move(inbound)),
      outbound_(inbound_.get_executor()),
      resolver_(inbound_.get_executor()),
      up_(std::make_unique<Direction>(inbound_, outbound_, true)),
      down_(std::make_unique<Direction>(outbound_, inbound_, false)),
      relay_(std::move(relay)),
      onClosed_(std::move(onClosed)) {}

TCPRelayPair::~TCPRelayPair() = default;

TCPRelayPair::Direction& TCPRelayPair::direction(bool upward) { return upward ? *up_ : *down_; }

void TCPRelayPair::begin(const std::string& host, std::uint16_t port) {
    std::lock_guard guard(mutex_);
    std::error_code ignored;
    inbound_.set_option(tcp::no_delay(true), ignored);
    inbound_.non_blocking(true, ignored);
    // Nothing is read before the outbound side is up (the bytes wait in the socket), but a
    // client that leaves meanwhile is noticed.
    watchForFailure(*up_);

    std::error_code notNumeric;
    const auto address = asio::ip::make_address(host, notNumeric);
    if (!notNumeric) {
        outbound_.async_connect(tcp::endpoint(address, port), [self = shared_from_this()](std::error_code error) {
            std::lock_guard guard(self->mutex_);
            self->connected(error);
        });
        return;
    }
    resolver_.async_resolve(host, std::to_string(port),
                            [self = shared_from_this()](std::error_code error, tcp::resolver::results_type results) {
                                std::lock_guard guard(self->mutex_);
                                if (self->closed_) return;
                                if (error || self->relayGone()) {
                                    self->closeNow();
                                    return;
                                }
                                asio::async_connect(self->outbound_, results,
                                                    [self](std::error_code error, const tcp::endpoint&) {
                                                        std::lock_guard guard(self->mutex_);
                                                        self->connected(error);
                                                    });
                            });
}

void TCPRelayPair::connected(const std::error_code& error) {
    if (closed_) return;
    // An outbound connection that cannot be made ends the inbound one too.
    if (error || relayGone()) {
        closeNow();
        return;
    }
    isConnected_ = true;
    std::error_code ignored;
    outbound_.set_option(tcp::no_delay(true), ignored);
    outbound_.non_blocking(true, ignored);
    // What arrived while connecting is there already: read at once rather than wait.
    pump(*up_);
    pump(*down_);
}

// Moves what `from` has to `to` until `from` has no more for now, `to` takes no more, or
// the turns are used up.
void TCPRelayPair::pump(Direction& d) {
    for (int turn = 0; turn < turnsPerWakeUp; ++turn) {
        if (closed_ || d.ended) return;
        if (d.inFlight() && !flush(d)) return;  // paused until `to` takes more
        // With the relay gone, what was received has been written; nothing more is read.
        if (relayGone() && !closing_) return;
        const int from = d.from.native_handle();
        long moved;
        if (closing_) {
            // Read only so that the final close finds no unread bytes, and dropped.
            moved = ::recv(from, scratch().data(), scratch().size(), 0);
        } else {
            if (d.bulk && !d.pipe) d.pipe = SplicePipe::take();
            if (d.bulk && d.pipe) {
                moved = d.pipe->fill(from);
                // Small amounts cost fewer calls through the buffer than through a pipe.
                if (moved >= 0 && moved < static_cast<long>(scratch().size())) d.bulk = false;
            } else {
                // Through the thread's buffer, sent at once; only what the socket did not
                // take is kept. A full buffer means a stream: the next reads go through a pipe.
                auto& buffer = scratch();
                moved = ::recv(from, buffer.data(), buffer.size(), 0);
                if (moved > 0) {
                    const long sent = ::send(d.to.native_handle(), buffer.data(), static_cast<std::size_t>(moved),
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent < 0 && !wouldBlock(errno)) {
                        closeNow();
                        return;
                    }
                    const std::size_t taken = sent > 0 ? static_cast<std::size_t>(sent) : 0;
                    if (taken < static_cast<std::size_t>(moved)) {
                        d.leftover.assign(buffer.data() + taken, buffer.data() + moved);
                        d.leftoverAt = 0;
                    }
                    if (moved == static_cast<long>(buffer.size())) {
                        d.bulk = true;
                    } else if (!d.inFlight()) {
                        // A short read took all there was: any later bytes wake the wait.
                        if (d.pipe) SplicePipe::giveBack(std::move(d.pipe));
                        awaitReadable(d);
                        return;
                    }
                }
            }
        }
        if (moved > 0) continue;
        if (moved == 0) {
            // End of stream: both sides close once what is in flight has been written.
            d.ended = true;
            closing_ = true;
            finishIfDrained();
            return;
        }
        if (wouldBlock(errno)) {
            if (d.pipe && d.pipe->held() == 0) SplicePipe::giveBack(std::move(d.pipe));
            awaitReadable(d);
            return;
        }
        closeNow();  // a receive error ends the pair
        return;
    }
    // Still more to move: after the other work queued on this thread.
    asio::post(inbound_.get_executor(), [self = shared_from_this(), upward = d.upward] {
        std::lock_guard guard(self->mutex_);
        self->pump(self->direction(upward));
    });
}

// Writes what is in flight; true when all of it went. Otherwise waits for room, and
// watches the source, which is not read meanwhile, for errors.
bool TCPRelayPair::flush(Direction& d) {
    const int to = d.to.native_handle();
    while (d.inFlight()) {
        long sent;
        if (d.pipe && d.pipe->held() > 0) {
            sent = d.pipe->drain(to);
        } else {
            sent = ::send(to, d.leftover.data() + d.leftoverAt, d.leftover.size() - d.leftoverAt,
                          MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) d.leftoverAt += static_cast<std::size_t>(sent);
        }
        if (sent > 0) continue;
        if (sent < 0 && wouldBlock(errno)) {
            awaitWritable(d);
            watchForFailure(d);
            return false;
        }
        closeNow();  // the other side is gone
        return false;
    }
    d.leftover.clear();
    d.leftoverAt = 0;
    return true;
}

void TCPRelayPair::awaitReadable(Direction& d) {
    if (d.reading || closed_) return;
    d.reading = true;
    d.from.async_wait(tcp::socket::wait_read, [self = shared_from_this(), upward = d.upward](std::error_code error) {
        std::lock_guard guard(self->mutex_);
        Direction& d = self->direction(upward);
        d.reading = false;
        if (self->closed_ || error) return;  // aborted by a close
        self->pump(d);
    });
}

void TCPRelayPair::awaitWritable(Direction& d) {
    if (d.writing || closed_) return;
    d.writing = true;
    d.to.async_wait(tcp::socket::wait_write, [self = shared_from_this(), upward = d.upward](std::error_code error) {
        std::lock_guard guard(self->mutex_);
        Direction& d = self->direction(upward);
        d.writing = false;
        if (self->closed_ || error) return;
        if (!self->flush(d)) return;
        if (self->closing_)
            self->finishIfDrained();
        else
            self->pump(d);  // what arrived meanwhile is read at once
    });
}

void TCPRelayPair::watchForFailure(Direction& d) {
    if (d.watching || closed_) return;
    d.watching = true;
    d.from.async_wait(tcp::socket::wait_error, [self = shared_from_this(), upward = d.upward](std::error_code error) {
        std::lock_guard guard(self->mutex_);
        Direction& d = self->direction(upward);
        d.watching = false;
        if (self->closed_ || error) return;
        if (hasFailed(d.from.native_handle())) {
            self->closeNow();
        } else if (!d.reading) {
            self->watchForFailure(d);  // urgent data, not a failure: still not read, still watched
        }
    });
}

// Both directions have written what they received: the pair ends. Each socket then says
// goodbye as the kernel would if Linux did not answer the close of a socket with unread
// bytes by a reset, which throws away what it has not yet sent: its end of stream goes out
// after the bytes still queued, and what the peer sends meanwhile is read and dropped until
// the peer closes too, or for lingerTime at most.
void TCPRelayPair::finishIfDrained() {
    if (closed_ || up_->inFlight() || down_->inFlight()) return;
    closed_ = true;
    for (Direction* d : {up_.get(), down_.get()}) {
        if (d->pipe) SplicePipe::giveBack(std::move(d->pipe));
        d->leftover = {};
    }
    std::error_code ignored;
    resolver_.cancel();
    inbound_.shutdown(tcp::socket::shutdown_send, ignored);
    lingerOn(inbound_);
    if (isConnected_) {
        outbound_.shutdown(tcp::socket::shutdown_send, ignored);
        lingerOn(outbound_);
    } else {
        outbound_.close(ignored);
    }
    lingerTimer_ = std::make_unique<asio::steady_timer>(inbound_.get_executor(), lingerTime);
    lingerTimer_->async_wait([self = shared_from_this()](std::error_code error) {
        if (error) return;
        std::lock_guard guard(self->mutex_);
        self->closeSockets();
    });
    if (onClosed_) onClosed_(this);
}

void TCPRelayPair::lingerOn(tcp::socket& socket) {
    const bool inbound = &socket == &inbound_;
    socket.async_wait(tcp::socket::wait_read, [self = shared_from_this(), inbound](std::error_code error) {
        std::lock_guard guard(self->mutex_);
        tcp::socket& socket = inbound ? self->inbound_ : self->outbound_;
        if (error || !socket.is_open()) return;
        auto& buffer = scratch();
        for (;;) {
            const long n = ::recv(socket.native_handle(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n > 0) continue;
            if (n < 0 && wouldBlock(errno)) {
                self->lingerOn(socket);
                return;
            }
            break;  // the peer closed too, or failed
        }
        std::error_code ignored;
        socket.close(ignored);
        if (!self->inbound_.is_open() && !self->outbound_.is_open() && self->lingerTimer_) self->lingerTimer_->cancel();
    });
}

void TCPRelayPair::closeNow() {
    if (closed_) return;
    closed_ = true;
    closeSockets();
    if (onClosed_) onClosed_(this);
}

void TCPRelayPair::close() {
    std::lock_guard guard(mutex_);
    closed_ = true;
    // Off the pair's thread: its pipes are not for this thread's spares.
    up_->pipe.reset();
    down_->pipe.reset();
    closeSockets();
}

void TCPRelayPair::closeSockets() {
    std::error_code ignored;
    inbound_.close(ignored);
    outbound_.close(ignored);
    resolver_.cancel();
    if (lingerTimer_) lingerTimer_->cancel();
    // A pipe that still holds bytes is closed with them; an empty one is kept for reuse
    // when this is its own thread.
    for (Direction* d : {up_.get(), down_.get()}) {
        if (d->pipe) SplicePipe::giveBack(std::move(d->pipe));
        d->leftover = {};
    }
}

}  // namespace orvanta
