#include "platform/SerialQueue.h"

#include "platform/IoThreads.h"

#include <asio/post.hpp>

#include <cstdio>
#include <exception>
#include <future>
#include <stdexcept>

namespace orvanta {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), strand_(asio::make_strand(IoThreads::nextContext())) {}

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
    // Queues share I/O threads: waiting on this one from any queue of the same thread
    // (itself included) would never end.
    if (IoThreads::currentContext() == &strand_.context())
        throw std::logic_error("SerialQueue::sync(" + label_ + ") from a queue on the same I/O thread");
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
