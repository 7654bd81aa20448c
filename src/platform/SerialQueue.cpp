#include "platform/SerialQueue.h"

#include "platform/IoThreads.h"

#include <asio/post.hpp>

#include <cassert>
#include <cstdio>
#include <exception>
#include <future>

namespace orvanta {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), strand_(asio::make_strand(IoThreads::context())) {}

void SerialQueue::async(std::function<void()> task) const {
    asio::post(strand_, [task = std::move(task), label = label_] {
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "orvanta: uncaught error on %s: %s\n", label.c_str(), error.what());
        } catch (...) {
            std::fprintf(stderr, "orvanta: uncaught error on %s\n", label.c_str());
        }
    });
}

void SerialQueue::sync(const std::function<void()>& task) const {
    assert(!isCurrent() && "SerialQueue::sync from its own queue would deadlock");
    std::promise<void> done;
    auto finished = done.get_future();
    asio::post(strand_, [&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

}  // namespace orvanta
