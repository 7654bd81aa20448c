#include "proxy/ChunkQueue.h"

#include <algorithm>
#include <utility>

namespace orvanta {

namespace {
// Spare receive buffers kept per queue: enough to keep one receive and a write in flight.
constexpr std::size_t maxSpare = 2;
}  // namespace

std::vector<char> ChunkQueue::receiveBuffer() {
    if (!spare_.empty()) {
        auto buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.resize(chunkSize);
        return buffer;
    }
    return std::vector<char>(chunkSize);
}

void ChunkQueue::push(std::vector<char> buffer, std::size_t size, std::size_t skip) {
    size = std::min(size, buffer.size());
    if (skip >= size) {
        recycle(std::move(buffer));
        return;
    }
    const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(skip);
    const auto last = buffer.begin() + static_cast<std::ptrdiff_t>(size);
    if (size - skip < buffer.capacity() / 2) {
        std::vector<char> small(first, last);
        recycle(std::move(buffer));
        held_ += small.capacity();
        chunks_.push_back(std::move(small));
        return;
    }
    buffer.erase(last, buffer.end());
    buffer.erase(buffer.begin(), first);
    held_ += buffer.capacity();
    chunks_.push_back(std::move(buffer));
}

std::vector<asio::const_buffer> ChunkQueue::front() const {
    std::vector<asio::const_buffer> buffers;
    const std::size_t count = std::min(chunks_.size(), maxGather);
    buffers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) buffers.emplace_back(chunks_[i].data(), chunks_[i].size());
    return buffers;
}

void ChunkQueue::pop(std::size_t count) {
    count = std::min(count, chunks_.size());
    for (std::size_t i = 0; i < count; ++i) {
        held_ -= chunks_.front().capacity();
        recycle(std::move(chunks_.front()));
        chunks_.pop_front();
    }
}

void ChunkQueue::clear() {
    chunks_.clear();
    spare_.clear();
    held_ = 0;
}

void ChunkQueue::recycle(std::vector<char> buffer) {
    if (buffer.capacity() >= chunkSize && spare_.size() < maxSpare) spare_.push_back(std::move(buffer));
}

}  // namespace orvanta
