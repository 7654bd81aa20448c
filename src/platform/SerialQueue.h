#pragma once

#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include <functional>
#include <string>

namespace orvanta {

// A FIFO queue that runs one task at a time: an asio strand on one of the shared I/O
// threads. An idle queue costs no thread. Sockets of a component are bound to its queue's
// executor so their completions run on the queue too.
class SerialQueue {
public:
    using Executor = asio::strand<asio::io_context::executor_type>;

    explicit SerialQueue(std::string label);

    const std::string& label() const noexcept { return label_; }
    const Executor& executor() const noexcept { return strand_; }

    void async(std::function<void()> task) const;
    // Runs the task on the queue and waits for it; rethrows what it threw. Call it from
    // the main queue or a worker, never from a serial queue (std::logic_error where that
    // could never return).
    void sync(const std::function<void()>& task) const;
    bool isCurrent() const { return strand_.running_in_this_thread(); }

private:
    std::string label_;
    Executor strand_;
};

}  // namespace orvanta
