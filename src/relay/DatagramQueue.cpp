#include "relay/DatagramQueue.h"

namespace orvanta {

void DatagramQueue::push(const asio::ip::udp::endpoint& destination, const char* data, std::size_t size) {
    datagrams_.push_back({destination, std::vector<char>(data, data + size)});
    held_ += size + overhead;
}

void DatagramQueue::pop() {
    held_ -= datagrams_.front().bytes.size() + overhead;
    datagrams_.pop_front();
}

void DatagramQueue::clear() {
    datagrams_.clear();
    held_ = 0;
}

}  // namespace orvanta
