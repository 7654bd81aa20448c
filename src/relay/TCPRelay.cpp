#include "relay/TCPRelay.h"

#include "platform/IoThreads.h"
#include "relay/TCPRelayPair.h"

#include <asio/post.hpp>

#include <algorithm>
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
        case ENETDOWN:
        case EPROTO:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
        case ECONNABORTED:
        case EINTR: return true;
        default: return false;
    }
}

// The process or the system is short of descriptors or memory: a passing state.
bool isResourceAcceptError(const std::error_code& error) {
    switch (error.value()) {
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM: return true;
        default: return false;
    }
}

}  // namespace

TCPRelay::TCPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort)
    : RelayListener(std::move(localIP), localPort, std::move(remoteHost), remotePort,
                    "com.local.rilo.Orvanta.tcp-relay.") {}

TCPRelay::~TCPRelay() {
    // The owner stops a relay before it lets it go; should it not, the port is still freed.
    // Pairs still running finish what they received and then end on their own.
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
    }
}

std::error_code TCPRelay::openListener(const asio::ip::address& address) {
    if (listener_ && listener_->is_open()) return {};
    const tcp::endpoint endpoint(address, localPort());
    std::error_code error;
    try {
        auto listener = std::make_shared<tcp::acceptor>(queue().executor());
        // Made with the listener, so that a pause never has to make anything.
        if (!acceptPause_) acceptPause_ = std::make_shared<asio::steady_timer>(queue().executor());
        listener->open(endpoint.protocol(), error);
        if (!error) listener->set_option(tcp::acceptor::reuse_address(true), error);
        if (!error) listener->bind(endpoint, error);
        if (!error) listener->listen(asio::socket_base::max_listen_connections, error);
        if (!error) {
            listener_ = listener;
            error = accept(listener_, generation_);
        }
        if (!error) return {};
        std::error_code ignored;
        listener->close(ignored);
    } catch (const std::exception& thrown) {
        error = errorOf(thrown);
    }
    // Nothing half-made stays: the port is free again.
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
        listener_.reset();
    }
    return error;
}

std::error_code TCPRelay::accept(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation) {
    try {
        // Each connection's sockets go to the next I/O thread, so that several connections of
        // one relay move their bytes at once.
        acceptor->async_accept(IoThreads::nextContext(), [weak = weak_from_this(), acceptor, generation](
                                                             std::error_code error, tcp::socket socket) {
            if (auto self = std::static_pointer_cast<TCPRelay>(weak.lock())) {
                self->accepted(acceptor, generation, error, std::move(socket));
            }
        });
        return {};
    } catch (const std::exception&) {
        // The next connection's socket could not be made (out of memory, say): like a
        // failed accept, a passing state.
    }
    return pauseAccepting(acceptor, generation);
}

void TCPRelay::accepted(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation, std::error_code error,
                        tcp::socket socket) {
    std::unique_lock guard(mutex_);
    // Accepted just as the relay stopped: the connection closes here, unforwarded.
    if (generation != generation_ || acceptor != listener_) return;
    if (error) {
        if (isNetworkAcceptError(error)) {
            // The connection that was to be accepted failed on its way in; the next may not.
            error = accept(acceptor, generation);
        } else if (isResourceAcceptError(error)) {
            // Out of descriptors or memory for now: the connection waits in the backlog while
            // we pause (a level-triggered wake-up would spin) and then try again.
            error = pauseAccepting(acceptor, generation);
        }
    } else {
        try {
            bridge(std::move(socket));
        } catch (const std::exception&) {
            // This connection could not be bridged and is closed; the next one may be.
        }
        error = accept(acceptor, generation);
    }
    if (error) failListener(guard, error);
}

std::error_code TCPRelay::pauseAccepting(const std::shared_ptr<tcp::acceptor>& acceptor, std::uint64_t generation) {
    try {
        acceptPause_->expires_after(acceptPause);
        acceptPause_->async_wait([weak = weak_from_this(), acceptor, generation](std::error_code error) {
            if (error) return;  // cancelled by stop()
            auto self = std::static_pointer_cast<TCPRelay>(weak.lock());
            if (!self) return;
            std::unique_lock guard(self->mutex_);
            if (generation != self->generation_ || acceptor != self->listener_ || !acceptor->is_open()) return;
            if (const auto failed = self->accept(acceptor, generation)) self->failListener(guard, failed);
        });
        return {};
    } catch (const std::exception& thrown) {
        return errorOf(thrown);
    }
}

void TCPRelay::failListener(std::unique_lock<std::mutex>& guard, const std::error_code& error) {
    // The listener itself has failed, or can neither accept nor wait to: it stays, closed,
    // until stop(), and the owner is told.
    std::error_code ignored;
    listener_->close(ignored);
    reportFailure(guard, error);
}

void TCPRelay::bridge(tcp::socket inbound) {
    // The pair tells the relay's queue when it has closed; a report from before a stop()
    // finds another list and does nothing.
    auto onClosed = [weak = weak_from_this(), executor = queue().executor(),
                     generation = generation_](const TCPRelayPair* pair) {
        asio::post(executor, [weak, generation, pair] {
            auto self = std::static_pointer_cast<TCPRelay>(weak.lock());
            if (!self) return;
            std::lock_guard guard(self->mutex_);
            if (generation != self->generation_) return;
            const auto found =
                std::find_if(self->connections_.begin(), self->connections_.end(),
                             [pair](const std::shared_ptr<TCPRelayPair>& entry) { return entry.get() == pair; });
            if (found == self->connections_.end()) return;
            // An ended pair may still be saying goodbye on its sockets; stop() ends that too.
            std::erase_if(self->ended_, [](const std::weak_ptr<TCPRelayPair>& entry) { return entry.expired(); });
            self->ended_.push_back(*found);
            self->connections_.erase(found);
        });
    };
    auto pair = std::make_shared<TCPRelayPair>(std::move(inbound), weak_from_this(), std::move(onClosed));
    connections_.push_back(pair);
    try {
        pair->begin(remoteHost(), remotePort());
    } catch (...) {
        connections_.pop_back();
        pair->close();
        throw;
    }
}

void TCPRelay::closeAll() {
    if (acceptPause_) acceptPause_->cancel();
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
        listener_.reset();
    }
    const auto pairs = std::move(connections_);
    connections_.clear();
    for (const auto& pair : pairs) pair->close();
    const auto ended = std::move(ended_);
    ended_.clear();
    for (const auto& entry : ended) {
        if (const auto pair = entry.lock()) pair->close();
    }
}

bool TCPRelay::listenerOpen() const { return listener_ && listener_->is_open(); }

std::size_t TCPRelay::connectionCount() const {
    std::lock_guard guard(mutex_);
    return connections_.size() * 2;
}

}  // namespace orvanta
