#pragma once

#include "platform/SerialQueue.h"
#include "platform/ToolPaths.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

class Subprocess;

// Follows the system log in stream mode for the RemotePairing daemon's tunnel-endpoint
// messages and hands every port it finds to onPort, on its own queue. start() and stop()
// run on the main thread; parsing runs on the queue. Failures are silent: a log tool that
// cannot start or ends means no ports.
class TunnelPortWatcher : public std::enable_shared_from_this<TunnelPortWatcher> {
public:
    // A callback slot that the owner may set or clear on its thread while the queue calls it.
    class PortCallback {
    public:
        PortCallback& operator=(std::function<void(std::uint16_t)> callback) {
            std::lock_guard lock(mutex_);
            callback_ = std::move(callback);
            return *this;
        }
        explicit operator bool() const {
            std::lock_guard lock(mutex_);
            return static_cast<bool>(callback_);
        }
        // Calls the callback set at this moment, if any, outside the lock.
        void operator()(std::uint16_t port) const {
            std::function<void(std::uint16_t)> callback;
            {
                std::lock_guard lock(mutex_);
                callback = callback_;
            }
            if (callback) callback(port);
        }

    private:
        mutable std::mutex mutex_;
        std::function<void(std::uint16_t)> callback_;
    };

    explicit TunnelPortWatcher(ToolPaths tools = {});
    ~TunnelPortWatcher();  // does what stop() does
    TunnelPortWatcher(const TunnelPortWatcher&) = delete;
    TunnelPortWatcher& operator=(const TunnelPortWatcher&) = delete;

    // Stops any earlier stream, then launches `log stream` with the tunnel-endpoint
    // predicate; returns at once. Make the watcher with std::make_shared.
    void start();
    // Detaches the reader, sends the log process the termination request without waiting,
    // forgets it and empties the buffer. Text of the old stream gives no call afterwards.
    void stop();

    // Told each port found, also repeats; called on the queue. Set it before start() and
    // clear it before stop().
    PortCallback onPort;

    // The endpoint rule on one line: the port of "Got tunnel endpoint: '<address>:<port>'",
    // or none (no such text, a number past 65535, or port 0).
    static std::optional<std::uint16_t> portInLine(std::string_view line);

private:
    friend class TunnelPortWatcherTest;

    void consume(std::uint64_t generation, std::string bytes);

    ToolPaths tools_;
    SerialQueue queue_;
    std::unique_ptr<Subprocess> process_;  // main thread only

    // Guarded: stop() empties them on the main thread while the queue may be consuming.
    std::mutex bufferMutex_;
    std::string readBuffer_;        // text not yet ended by a line feed
    std::string pendingBytes_;      // the start of a UTF-8 character cut off by the last read
    std::uint64_t generation_ = 0;  // bumped by every start() and stop(); older reads are dropped
};

}  // namespace orvanta
