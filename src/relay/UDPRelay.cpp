#include "relay/UDPRelay.h"

#include "platform/UDPListenerSocket.h"

#include <asio/post.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace orvanta {

using asio::ip::udp;

namespace {

// Datagrams taken from one socket per wake-up, so one busy flow cannot hold the queue.
constexpr int batch = 64;

// The listening socket's receive buffer: room for a burst of first datagrams from new
// sources while the queue opens a flow for each. The kernel caps it at net.core.rmem_max
// unless the process may exceed that.
constexpr int listenerReceiveBuffer = 16 << 20;

// Where datagrams are received before they are forwarded (the largest UDP payload fits).
// One per I/O thread, so that an idle relay or flow holds no buffer of its own.
std::array<char, 65536>& scratch() {
    thread_local auto buffer = std::make_unique<std::array<char, 65536>>();
    return *buffer;
}

bool wouldBlock(const std::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

// Errors an unconnected socket can see for an earlier datagram (ICMP); not the listener's.
bool isTransient(const std::error_code& error) {
    return error == asio::error::connection_refused || error == asio::error::host_unreachable ||
           error == asio::error::network_unreachable || error == asio::error::connection_reset ||
           error == asio::error::message_size;
}

}  // namespace

// One source of the listening socket and its connected outbound socket. Runs on the
// relay's queue with the relay's mutex held. Datagrams to the remote end are sent at once
// and queue only while the outbound socket is connecting or its send buffer is full.
struct UDPRelay::Flow : std::enable_shared_from_this<Flow> {
    Flow(std::weak_ptr<RelayListener> relay, udp::endpoint source, const SerialQueue::Executor& executor)
        : relay(std::move(relay)), source(std::move(source)), outbound(executor), resolver(executor) {}

    template <class Body>
    void locked(Body&& body) {
        auto owner = std::static_pointer_cast<UDPRelay>(relay.lock());
        if (!owner) {
            // Replies leave through the relay's socket: without it the flow is over.
            close();
            return;
        }
        std::unique_lock guard(owner->mutex_);  // declared after owner: released first
        body(*owner);
    }

    void begin(UDPRelay& owner, const std::string& host, std::uint16_t port) {
        std::error_code notNumeric;
        const auto address = asio::ip::make_address(host, notNumeric);
        if (!notNumeric) {
            connect(owner, udp::endpoint(address, port));
            return;
        }
        resolver.async_resolve(host, std::to_string(port),
                               [self = shared_from_this()](std::error_code error, udp::resolver::results_type results) {
                                   self->locked([&](UDPRelay& owner) {
                                       if (self->closed) return;
                                       if (error || results.empty()) {
                                           owner.cancel(self.get());
                                           return;
                                       }
                                       self->connect(owner, results.begin()->endpoint());
                                   });
                               });
    }

    void connect(UDPRelay& owner, const udp::endpoint& remote) {
        // Connecting a UDP socket only sets its peer: it does not block.
        std::error_code error;
        outbound.open(remote.protocol(), error);
        if (!error) outbound.connect(remote, error);
        if (!error) outbound.non_blocking(true, error);
        if (error) {
            owner.cancel(this);
            return;
        }
        connected = true;
        sendQueued(owner);
        awaitReplies();
    }

    // A datagram from the source, to the remote end.
    void forward(const char* data, std::size_t size) {
        if (closed) return;
        if (connected && toRemote.empty()) {
            std::error_code error;
            outbound.send(asio::buffer(data, size), 0, error);
            // A datagram's send result is not looked at, except that a full buffer queues it.
            if (!wouldBlock(error)) return;
        }
        toRemote.push({}, data, size);
        if (connected) awaitSendRoom();
    }

    void awaitSendRoom() {
        if (sending || closed) return;
        sending = true;
        outbound.async_wait(udp::socket::wait_write, [self = shared_from_this()](std::error_code error) {
            self->locked([&](UDPRelay& owner) {
                self->sending = false;
                if (self->closed || error) return;
                self->sendQueued(owner);
            });
        });
    }

    void sendQueued(UDPRelay& owner) {
        while (!toRemote.empty()) {
            std::error_code error;
            outbound.send(asio::buffer(toRemote.front().bytes), 0, error);
            if (wouldBlock(error)) break;
            toRemote.pop();
        }
        if (!toRemote.empty()) awaitSendRoom();
        if (!toRemote.full()) owner.resumeDatagrams();
    }

    void awaitReplies() {
        if (receiving || waiting || closed) return;
        receiving = true;
        outbound.async_wait(udp::socket::wait_read, [self = shared_from_this()](std::error_code error) {
            self->locked([&](UDPRelay& owner) {
                self->receiving = false;
                if (self->closed) return;
                if (error) {
                    owner.cancel(self.get());
                    return;
                }
                self->receiveReplies(owner);
            });
        });
    }

    void receiveReplies(UDPRelay& owner) {
        auto& buffer = scratch();
        for (int i = 0; i < batch; ++i) {
            std::error_code error;
            const std::size_t size = outbound.receive(asio::buffer(buffer), 0, error);
            if (wouldBlock(error)) {
                awaitReplies();
                return;
            }
            if (error) {
                // The remote end refused or the path failed: the flow ends.
                owner.cancel(this);
                return;
            }
            if (i == 0) place->touch(Clock::now());  // once a wake-up: the time is for idleness only
            if (size == 0) continue;                 // empty datagrams are dropped
            owner.reply(source, buffer.data(), size);
            if (owner.replies_.full()) {
                waiting = true;
                owner.waitingForReplyRoom_.push_back(weak_from_this());
                return;
            }
        }
        // More may be waiting, and a wait would only wake for the next one: after the other
        // work of the queue, go on reading.
        receiving = true;
        asio::post(owner.queue().executor(), [self = shared_from_this()] {
            self->locked([&](UDPRelay& owner) {
                self->receiving = false;
                if (self->closed) return;
                self->receiveReplies(owner);
            });
        });
    }

    void resumeReplies(UDPRelay& owner) {
        waiting = false;
        // Replies may have arrived while paused: read them rather than wait for the next.
        if (!receiving && !closed) receiveReplies(owner);
    }

    void close() {
        if (closed) return;
        closed = true;
        std::error_code ignored;
        outbound.close(ignored);
        resolver.cancel();
        toRemote.clear();
    }

    std::weak_ptr<RelayListener> relay;
    const udp::endpoint source;
    std::shared_ptr<UDPFlowBudget::Place> place;  // when it last carried a datagram
    udp::socket outbound;
    udp::resolver resolver;
    DatagramQueue toRemote;
    bool connected = false;
    bool sending = false;    // waiting for room in the outbound send buffer
    bool receiving = false;  // waiting for a reply
    bool waiting = false;    // receive paused while the relay's reply queue is full
    bool closed = false;
};

UDPRelay::UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort)
    : UDPRelay(std::move(localIP), localPort, std::move(remoteHost), remotePort, Limits{}, nullptr) {}

UDPRelay::UDPRelay(std::string localIP, std::uint16_t localPort, std::string remoteHost, std::uint16_t remotePort,
                   Limits limits, std::shared_ptr<UDPFlowBudget> bridgeBudget)
    : RelayListener(std::move(localIP), localPort, std::move(remoteHost), remotePort,
                    "com.local.rilo.Orvanta.udp-relay."),
      limits_(limits),
      budget_(std::move(bridgeBudget)) {}

UDPRelay::~UDPRelay() {
    // The owner stops a relay before it lets it go; should it not, the port is still freed.
    std::error_code ignored;
    if (listener_) listener_->close(ignored);
    if (expiry_) expiry_->cancel();
    if (budget_) {
        for (const auto& flow : connections_) budget_->give(*flow->place);
    }
    // Without the relay its flows run on the queue unguarded (each closes itself there on its
    // next completion), so they are closed on the queue too, never beside one of them.
    if (!connections_.empty()) {
        asio::post(queue().executor(), [flows = std::move(connections_)] {
            for (const auto& flow : flows) flow->close();
        });
    }
}

std::error_code UDPRelay::openListener(const asio::ip::address& address) {
    if (listener_ && listener_->is_open()) return {};
    const udp::endpoint endpoint(address, localPort());
    std::error_code error;
    try {
        auto listener = std::make_shared<udp::socket>(queue().executor());
        listener->open(endpoint.protocol(), error);
        if (!error) error = UDPListenerSocket::prepare(listener->native_handle(), listenerReceiveBuffer);
        if (!error) listener->bind(endpoint, error);
        if (!error) listener->non_blocking(true, error);
        if (!error) {
            listener_ = listener;
            awaitDatagrams();
            return {};
        }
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
        receiving_ = false;
    }
    return error;
}

void UDPRelay::failListener(std::unique_lock<std::mutex>& guard, std::error_code error) {
    // The listener has failed; it stays, closed, until stop(). Its flows go on.
    std::error_code ignored;
    listener_->close(ignored);
    reportFailure(guard, error);
}

void UDPRelay::awaitDatagrams() {
    if (!listener_ || !listener_->is_open() || receiving_ || receivePaused_) return;
    receiving_ = true;
    listener_->async_wait(udp::socket::wait_read, [weak = weak_from_this(), listener = listener_,
                                                   generation = generation_](std::error_code error) {
        if (auto self = std::static_pointer_cast<UDPRelay>(weak.lock()))
            self->datagramsReady(listener, generation, error);
    });
}

void UDPRelay::datagramsReady(const std::shared_ptr<udp::socket>& listener, std::uint64_t generation,
                              std::error_code error) {
    std::unique_lock guard(mutex_);
    if (generation != generation_ || listener != listener_) return;
    receiving_ = false;
    if (!listener_->is_open()) return;
    if (error)
        failListener(guard, error);
    else
        receiveOrFail(guard);
}

void UDPRelay::receiveOrFail(std::unique_lock<std::mutex>& guard) {
    std::error_code error;
    try {
        error = receiveDatagrams();
    } catch (const std::exception&) {
        // A datagram could not be handled (no memory for its flow, say); the next may be.
        try {
            awaitDatagrams();
        } catch (const std::exception& thrown) {
            error = errorOf(thrown);
        }
    }
    if (error) failListener(guard, error);
}

std::error_code UDPRelay::receiveDatagrams() {
    auto& buffer = scratch();
    const auto now = Clock::now();  // once a wake-up: the time is for idleness only
    for (int i = 0; i < batch; ++i) {
        udp::endpoint source;
        std::error_code receiveError;
        const std::size_t size = listener_->receive_from(asio::buffer(buffer), source, 0, receiveError);
        if (wouldBlock(receiveError)) {
            awaitDatagrams();
            return {};
        }
        if (receiveError) {
            if (isTransient(receiveError)) continue;
            return receiveError;
        }
        std::shared_ptr<Flow> flow;
        if (const auto found = flows_.find(source); found != flows_.end()) {
            flow = found->second;
            flow->place->touch(now);
        } else {
            // A new flow reads the clock afresh: flows that begin in one wake-up are still
            // ordered by age.
            flow = bridge(source, Clock::now());
            if (!flow) continue;  // no room for a new flow: its datagram is dropped
        }
        if (size == 0) continue;  // empty datagrams are dropped
        flow->forward(buffer.data(), size);
        if (flow->toRemote.full()) {
            // Wait for that flow's send buffer to drain before taking more.
            receivePaused_ = true;
            return {};
        }
    }
    // More may be waiting.
    continueReceiving();
    return {};
}

// Reads on after the other work of the queue: a wait would wake only for the next datagram,
// not for those already there.
void UDPRelay::continueReceiving() {
    if (receiving_ || !listener_ || !listener_->is_open()) return;
    receiving_ = true;
    asio::post(queue().executor(), [weak = weak_from_this(), listener = listener_, generation = generation_] {
        auto self = std::static_pointer_cast<UDPRelay>(weak.lock());
        if (!self) return;
        std::unique_lock guard(self->mutex_);
        if (generation != self->generation_ || listener != self->listener_) return;
        self->receiving_ = false;
        if (self->receivePaused_ || !self->listener_->is_open()) return;
        self->receiveOrFail(guard);
    });
}

std::shared_ptr<UDPRelay::Flow> UDPRelay::bridge(const udp::endpoint& source, Clock::time_point now) {
    if (flows_.size() >= limits_.maxFlows && !endIdlestFlow(now)) return nullptr;
    auto flow = std::make_shared<Flow>(weak_from_this(), source, queue().executor());
    if (budget_) {
        // Taken by a new flow of another relay of the bridge: ended on this relay's queue.
        flow->place = budget_->take(
            now, [weak = weak_from_this(), ended = std::weak_ptr<Flow>(flow), executor = queue().executor()] {
                asio::post(executor, [weak, ended] {
                    auto self = std::static_pointer_cast<UDPRelay>(weak.lock());
                    auto flow = ended.lock();
                    if (!self || !flow) return;
                    std::lock_guard guard(self->mutex_);
                    self->cancel(flow.get());
                });
            });
        if (!flow->place) return nullptr;
    } else {
        flow->place = std::make_shared<UDPFlowBudget::Place>(now);
    }
    flows_.emplace(source, flow);
    connections_.push_back(flow);
    flow->begin(*this, remoteHost(), remotePort());
    armExpiry(now + limits_.idleTimeout);
    return flow;
}

// At the relay's cap: ends the longest-idle flow unless every flow carries traffic. Runs
// only for a new source at the cap, and scans at most once per carriesTraffic while every
// flow stays busy.
bool UDPRelay::endIdlestFlow(Clock::time_point now) {
    if (flows_.empty() || now < noIdleFlowBefore_) return false;
    Flow* idlest = nullptr;
    Clock::time_point idleSince = Clock::time_point::max();
    for (const auto& [source, flow] : flows_) {
        const auto active = flow->place->lastActiveTime();
        if (active < idleSince) {
            idleSince = active;
            idlest = flow.get();
        }
    }
    if (now - idleSince < limits_.carriesTraffic) {
        noIdleFlowBefore_ = idleSince + limits_.carriesTraffic;
        return false;
    }
    cancel(idlest);
    return true;
}

// One timer while there are flows, set for the moment the longest-idle one would expire.
void UDPRelay::armExpiry(Clock::time_point deadline) {
    if (expiryArmed_ || connections_.empty()) return;
    if (!expiry_) expiry_ = std::make_unique<asio::steady_timer>(queue().executor());
    expiry_->expires_at(deadline);
    expiry_->async_wait([weak = weak_from_this(), generation = generation_](std::error_code error) {
        auto self = std::static_pointer_cast<UDPRelay>(weak.lock());
        if (!self) return;
        std::lock_guard guard(self->mutex_);
        if (generation != self->generation_) return;
        self->expiryArmed_ = false;
        if (!error) self->expireIdleFlows();
    });
    expiryArmed_ = true;
}

void UDPRelay::expireIdleFlows() {
    const auto now = Clock::now();
    std::vector<Flow*> expired;
    auto oldest = Clock::time_point::max();
    for (const auto& flow : connections_) {
        const auto active = flow->place->lastActiveTime();
        if (now - active >= limits_.idleTimeout)
            expired.push_back(flow.get());
        else
            oldest = std::min(oldest, active);
    }
    for (Flow* flow : expired) cancel(flow);
    if (!connections_.empty()) armExpiry(oldest + limits_.idleTimeout);
}

void UDPRelay::cancel(Flow* flow) {
    flow->close();
    if (budget_) budget_->give(*flow->place);
    // A cancelled flow is forgotten, so that the next datagram from its source makes a new
    // one, and a remote end that keeps refusing cannot pile up dead flows.
    auto found = flows_.find(flow->source);
    if (found != flows_.end() && found->second.get() == flow) flows_.erase(found);
    std::erase_if(connections_, [flow](const std::shared_ptr<Flow>& entry) { return entry.get() == flow; });
    // The listener may have been waiting for this flow's queue.
    resumeDatagrams();
}

void UDPRelay::resumeDatagrams() {
    if (!receivePaused_) return;
    receivePaused_ = false;
    continueReceiving();
}

void UDPRelay::reply(const udp::endpoint& destination, const char* data, std::size_t size) {
    if (!listener_ || !listener_->is_open()) return;
    if (replies_.empty()) {
        std::error_code error;
        listener_->send_to(asio::buffer(data, size), destination, 0, error);
        // A datagram's send result is not looked at, except that a full buffer queues it.
        if (!wouldBlock(error)) return;
    }
    replies_.push(destination, data, size);
    awaitReplyRoom();
}

void UDPRelay::awaitReplyRoom() {
    if (replying_ || !listener_ || !listener_->is_open()) return;
    replying_ = true;
    listener_->async_wait(udp::socket::wait_write, [weak = weak_from_this(), listener = listener_,
                                                    generation = generation_](std::error_code error) {
        if (auto self = std::static_pointer_cast<UDPRelay>(weak.lock()))
            self->replyRoomReady(listener, generation, error);
    });
}

void UDPRelay::replyRoomReady(const std::shared_ptr<udp::socket>& listener, std::uint64_t generation,
                              std::error_code error) {
    std::lock_guard guard(mutex_);
    if (generation != generation_ || listener != listener_) return;
    replying_ = false;
    if (error || !listener_->is_open()) return;
    while (!replies_.empty()) {
        std::error_code sendError;
        listener_->send_to(asio::buffer(replies_.front().bytes), replies_.front().destination, 0, sendError);
        if (wouldBlock(sendError)) break;
        replies_.pop();
    }
    if (!replies_.empty()) awaitReplyRoom();
    if (replies_.full()) return;
    auto waiting = std::move(waitingForReplyRoom_);
    waitingForReplyRoom_.clear();
    for (const auto& entry : waiting) {
        if (auto flow = entry.lock()) flow->resumeReplies(*this);
    }
}

void UDPRelay::closeAll() {
    if (listener_) {
        std::error_code ignored;
        listener_->close(ignored);
        listener_.reset();
    }
    if (expiry_) expiry_->cancel();
    expiryArmed_ = false;
    const auto flows = std::move(connections_);
    connections_.clear();
    flows_.clear();
    for (const auto& flow : flows) {
        flow->close();
        if (budget_) budget_->give(*flow->place);
    }
    replies_.clear();
    waitingForReplyRoom_.clear();
    receiving_ = false;
    receivePaused_ = false;
    replying_ = false;
}

bool UDPRelay::listenerOpen() const { return listener_ && listener_->is_open(); }

std::size_t UDPRelay::connectionCount() const {
    std::lock_guard guard(mutex_);
    return connections_.size() * 2;
}

}  // namespace orvanta
