#include "relay/RelayListener.h"

#include "platform/IoThreads.h"
#include "relay/RelayBindError.h"

#include <asio/error.hpp>
#include <asio/post.hpp>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <optional>

namespace orvanta {

namespace {

// The hand-over between a thread that waits for a listener to come up and the relay's
// queue, which brings it up. Once the waiter has given up, the listener is not opened at
// all, so a late start cannot leave a listener behind that nobody holds.
struct StartWait {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::error_code> outcome;
    bool abandoned = false;

    // On the relay's queue.
    template <class Open>
    void run(Open&& open) {
        {
            // Held while opening, so that the waiter either sees the outcome or stops it from happening.
            std::lock_guard guard(mutex);
            if (abandoned) return;
            outcome = open();
        }
        done.notify_all();
    }

    // On the waiting thread: the outcome, or none when the open did not finish in time (and
    // then never runs). An outcome that arrives together with the time-out still counts.
    std::optional<std::error_code> wait(double timeoutSeconds) {
        // Clamped so that the deadline cannot overflow; a day is as good as forever here.
        const double seconds = timeoutSeconds > 0 ? (timeoutSeconds < 86400 ? timeoutSeconds : 86400) : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                     std::chrono::duration<double>(seconds));
        std::unique_lock lock(mutex);
        done.wait_until(lock, deadline, [&] { return outcome.has_value(); });
        if (!outcome) abandoned = true;
        return outcome;
    }
};

}  // namespace

RelayListener::RelayListener(std::string localIP, std::uint16_t localPort, std::string remoteHost,
                             std::uint16_t remotePort, const std::string& queueLabelPrefix)
    : localIP_(std::move(localIP)),
      localPort_(localPort),
      remoteHost_(std::move(remoteHost)),
      remotePort_(remotePort),
      queue_(queueLabelPrefix + std::to_string(localPort)) {}

asio::ip::address RelayListener::listenAddress() const {
    std::error_code error;
    const auto address = asio::ip::make_address(localIP_, error);
    if (error) throw std::system_error(platformError(error));
    return address;
}

void RelayListener::start() { open(listenAddress()); }

void RelayListener::open(const asio::ip::address& address) {
    std::uint64_t generation = 0;
    std::error_code error;
    {
        std::lock_guard guard(mutex_);
        error = openListener(address);
        generation = generation_;
    }
    if (!error) return;
    // Holds the relay until its failure is told: an owner may drop a relay whose open failed
    // at once and still learn why.
    asio::post(queue_.executor(), [self = shared_from_this(), error, generation] {
        {
            std::lock_guard guard(self->mutex_);
            if (generation != self->generation_) return;  // stopped meanwhile
        }
        if (self->onError) self->onError(platformError(error));
    });
}

void RelayListener::startBlocking(double timeoutSeconds) {
    const auto address = listenAddress();
    auto wait = std::make_shared<StartWait>();
    asio::post(queue_.executor(), [weak = weak_from_this(), wait, address] {
        wait->run([&] {
            auto self = weak.lock();
            if (!self) return std::make_error_code(std::errc::operation_canceled);
            std::lock_guard guard(self->mutex_);
            return self->openListener(address);
        });
    });
    const auto outcome = wait->wait(timeoutSeconds);  // blocks the calling thread
    if (!outcome) throw RelayBindError(RelayBindError::Code::timedOut);
    if (*outcome) throw std::system_error(platformError(*outcome));
}

void RelayListener::stop() {
    std::lock_guard guard(mutex_);
    ++generation_;
    closeAll();
}

void RelayListener::onEachIoThread(const std::vector<RelayListener*>& relays,
                                   const std::function<void(std::size_t)>& work) {
    // On an I/O thread, waiting for the others could wait for this thread itself.
    if (IoThreads::currentContext()) {
        for (std::size_t i = 0; i < relays.size(); ++i) work(i);
        return;
    }
    std::map<asio::io_context*, std::vector<std::size_t>> byThread;
    for (std::size_t i = 0; i < relays.size(); ++i)
        byThread[&relays[i]->queue_.executor().get_inner_executor().context()].push_back(i);

    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = 0;
        std::exception_ptr error;
    } wait;
    wait.left = byThread.size();
    for (auto& [context, own] : byThread) {
        // On the thread, not on any relay's queue: the work takes each relay's own guard,
        // and the queue may be busy with another relay of the same thread.
        asio::post(*context, [&wait, &own, &work] {
            std::exception_ptr error;
            for (const std::size_t i : own) {
                try {
                    work(i);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            std::lock_guard guard(wait.mutex);
            if (error && !wait.error) wait.error = error;
            if (--wait.left == 0) wait.done.notify_all();
        });
    }
    std::unique_lock lock(wait.mutex);
    wait.done.wait(lock, [&] { return wait.left == 0; });  // blocks until every thread is done
    if (wait.error) std::rethrow_exception(wait.error);
}

void RelayListener::startAll(const std::vector<RelayListener*>& relays) {
    std::vector<asio::ip::address> addresses;
    addresses.reserve(relays.size());
    for (RelayListener* relay : relays) addresses.push_back(relay->listenAddress());  // throws before any opens
    onEachIoThread(relays, [&](std::size_t i) { relays[i]->open(addresses[i]); });
}

void RelayListener::stopAll(const std::vector<RelayListener*>& relays) {
    onEachIoThread(relays, [&](std::size_t i) { relays[i]->stop(); });
}

bool RelayListener::isListening() const {
    std::lock_guard guard(mutex_);
    return listenerOpen();
}

void RelayListener::reportFailure(std::unique_lock<std::mutex>& guard, const std::error_code& error) {
    guard.unlock();
    if (onError) onError(platformError(error));
}

std::error_code RelayListener::errorOf(const std::exception& thrown) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&thrown)) return platformError(system->code());
    return std::make_error_code(std::errc::not_enough_memory);
}

std::error_code RelayListener::platformError(const std::error_code& error) {
    if (error.category() == asio::system_category()) return {error.value(), std::system_category()};
    return error;
}

}  // namespace orvanta
