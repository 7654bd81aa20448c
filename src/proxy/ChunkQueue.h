#pragma once

#include <asio/buffer.hpp>

#include <cstddef>
#include <deque>
#include <vector>

namespace orvanta {

// The bytes of one direction of a relayed TCP connection that were received and not yet
// written to the other side, in arrival order. Writes are not awaited before the next
// receive, so this is where a slow side's backlog lives; the direction stops receiving
// while the queue is full, which bounds it.
class ChunkQueue {
public:
    // Largest single receive.
    static constexpr std::size_t chunkSize = 65536;
    // Memory queued beyond which the direction's next receive waits.
    static constexpr std::size_t limit = 4 * 1024 * 1024;
    // Most chunks handed to one gathered write.
    static constexpr std::size_t maxGather = 32;

    // A buffer of chunkSize bytes for the next receive, recycled when one is free.
    std::vector<char> receiveBuffer();
    // Queues bytes `skip` to `size` of a receive buffer (the rest was written at once).
    // A small chunk is copied out so that a trickle of small receives cannot pin a full
    // buffer each.
    void push(std::vector<char> buffer, std::size_t size, std::size_t skip = 0);
    // Takes back a receive buffer whose bytes were all written at once.
    void recycle(std::vector<char> buffer);

    bool empty() const noexcept { return chunks_.empty(); }
    bool full() const noexcept { return held_ > limit; }
    // Memory held by queued chunks (at most twice the bytes they carry).
    std::size_t held() const noexcept { return held_; }

    // The chunks at the front, for one gathered write; they stay valid until pop().
    std::vector<asio::const_buffer> front() const;
    // Drops `count` chunks from the front once they were written.
    void pop(std::size_t count);
    // Drops everything, buffers included.
    void clear();

private:

    std::deque<std::vector<char>> chunks_;
    std::vector<std::vector<char>> spare_;
    std::size_t held_ = 0;
};

}  // namespace orvanta
