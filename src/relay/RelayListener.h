#pragma once

#include "platform/SerialQueue.h"

#include <asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

// What TCPRelay and UDPRelay share: the local and remote ends, the relay's serial queue,
// the start and stop of its listener, and the report of the listener's failure. A relay
// opens and closes its own kind of listener and moves the bytes; everything here runs the
// same for both. Made with std::make_shared of the relay; the owner calls stop() before
// letting it go.
class RelayListener : public std::enable_shared_from_this<RelayListener> {
public:
    virtual ~RelayListener() = default;
    RelayListener(const RelayListener&) = delete;
    RelayListener& operator=(const RelayListener&) = delete;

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
    // Starts every relay given, as start() does, before it returns: throws what start()
    // throws before any listener opens. Off the I/O threads each I/O thread opens its own
    // relays' listeners, all threads at once.
    static void startAll(const std::vector<RelayListener*>& relays);
    // Stops every relay given, as stop() does, before it returns. Off the I/O threads each
    // I/O thread stops its own relays, all threads at once: there a close cancels the
    // relay's waits without waking the thread, and the wake-ups, one per relay, cost more
    // than the closes when a bridge stops its thousands.
    static void stopAll(const std::vector<RelayListener*>& relays);

    // Called on the relay's queue when the listener fails after a start. Set it before starting.
    std::function<void(const std::error_code&)> onError;

    const std::string& localIP() const noexcept { return localIP_; }
    std::uint16_t localPort() const noexcept { return localPort_; }
    const std::string& remoteHost() const noexcept { return remoteHost_; }
    std::uint16_t remotePort() const noexcept { return remotePort_; }
    const SerialQueue& queue() const noexcept { return queue_; }

    // Whether a listener is open and taking connections or datagrams.
    bool isListening() const;

protected:
    RelayListener(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort,
                  const std::string& queueLabelPrefix);

    // With mutex_ held: opens, binds and arms the listener; no error when it is up (or
    // already was). Never throws, and on an error holds nothing: the port is free.
    virtual std::error_code openListener(const asio::ip::address& address) = 0;
    // With mutex_ held, from stop(): closes the listener and every connection.
    virtual void closeAll() = 0;
    // With mutex_ held.
    virtual bool listenerOpen() const = 0;

    // On the queue, with mutex_ held by `guard` and the failed listener already closed:
    // releases the guard and tells onError.
    void reportFailure(std::unique_lock<std::mutex>& guard, const std::error_code& error);

    // asio reports POSIX failures in a category of its own, which compares equal to no
    // std::errc; owners see them in std::system_category, with the same value and text.
    static std::error_code platformError(const std::error_code& error);
    // The error a caught exception stands for: a system_error's own, else out of memory.
    static std::error_code errorOf(const std::exception& thrown);

    // Guards generation_ and the relay's listener, connections and sockets: the queue
    // works on them while the owner's thread may be stopping the relay.
    mutable std::mutex mutex_;
    // Bumped by stop(): completions of an earlier listener do nothing.
    std::uint64_t generation_ = 0;

private:
    asio::ip::address listenAddress() const;
    // start() once the address is known.
    void open(const asio::ip::address& address);
    // Runs work(i) for every relays[i], each on its relay's I/O thread, and waits for all;
    // on an I/O thread, in turn on this one. Rethrows one of the work's exceptions.
    static void onEachIoThread(const std::vector<RelayListener*>& relays, const std::function<void(std::size_t)>& work);

    const std::string localIP_;
    const std::uint16_t localPort_;
    const std::string remoteHost_;
    const std::uint16_t remotePort_;
    const SerialQueue queue_;
};

}  // namespace orvanta
