#pragma once

#include <asio/ip/udp.hpp>

#include <cstddef>
#include <deque>
#include <vector>

namespace orvanta {

// Datagrams waiting for a UDP socket's send buffer to take them, in arrival order, each
// with its destination (unused on a connected socket). The side that fills the queue stops
// receiving while it is full, which bounds it.
class DatagramQueue {
public:
    // Memory queued beyond which the filling side's next receive waits.
    static constexpr std::size_t limit = 4 * 1024 * 1024;

    struct Datagram {
        asio::ip::udp::endpoint destination;
        std::vector<char> bytes;
    };

    void push(const asio::ip::udp::endpoint& destination, const char* data, std::size_t size);
    bool empty() const noexcept { return datagrams_.empty(); }
    bool full() const noexcept { return held_ > limit; }
    const Datagram& front() const { return datagrams_.front(); }
    void pop();
    void clear();

private:
    // Per datagram, beside its bytes: what the queue's bookkeeping costs.
    static constexpr std::size_t overhead = sizeof(Datagram);

    std::deque<Datagram> datagrams_;
    std::size_t held_ = 0;
};

}  // namespace orvanta
