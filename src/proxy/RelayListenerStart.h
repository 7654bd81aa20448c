#pragma once

#include "proxy/ListenerStartWait.h"
#include "proxy/PlatformError.h"
#include "proxy/RelayBindError.h"

#include <asio/ip/address.hpp>
#include <asio/post.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>

namespace orvanta {

// How TCPRelay and UDPRelay start: the same steps around a listener of their own. A relay
// befriends this and has localIP_, localPort_, queue_, mutex_, generation_, onError and
// openListener(endpoint), which opens the listener with mutex_ taken inside.
struct RelayListenerStart {
    RelayListenerStart() = delete;

    // Throws only for local address text that is not a numeric address; a failure to open
    // goes to onError on the relay's queue, unless the relay is stopped before.
    template <class Protocol, class Relay>
    static void start(Relay& relay) {
        const auto endpoint = listenEndpoint<Protocol>(relay);
        const std::error_code error = relay.openListener(endpoint);
        if (!error) return;
        std::uint64_t generation = 0;
        {
            std::lock_guard guard(relay.mutex_);
            generation = relay.generation_;
        }
        // Holds the relay until its failure is told: an owner may drop a relay whose open
        // failed at once and still learn why.
        asio::post(relay.queue_.executor(), [self = relay.shared_from_this(), error, generation] {
            {
                std::lock_guard guard(self->mutex_);
                if (generation != self->generation_) return;  // stopped meanwhile
            }
            if (self->onError) self->onError(platformError(error));
        });
    }

    // Opens the listener on the relay's queue; blocks the calling thread until it is up.
    // Throws its error as std::system_error, or RelayBindError::timedOut.
    template <class Protocol, class Relay>
    static void startBlocking(Relay& relay, double timeoutSeconds) {
        const auto endpoint = listenEndpoint<Protocol>(relay);
        auto wait = std::make_shared<ListenerStartWait>();
        asio::post(relay.queue_.executor(), [weak = relay.weak_from_this(), wait, endpoint] {
            wait->run([&] {
                auto self = weak.lock();
                return self ? self->openListener(endpoint) : std::make_error_code(std::errc::operation_canceled);
            });
        });
        const auto outcome = wait->wait(timeoutSeconds);  // blocks the calling thread
        if (!outcome) throw RelayBindError(RelayBindError::Code::timedOut);
        if (*outcome) throw std::system_error(platformError(*outcome));
    }

private:
    template <class Protocol, class Relay>
    static typename Protocol::endpoint listenEndpoint(const Relay& relay) {
        std::error_code error;
        const auto address = asio::ip::make_address(relay.localIP_, error);
        if (error) throw std::system_error(platformError(error));
        return {address, relay.localPort_};
    }
};

}  // namespace orvanta
