#pragma once

#include <asio/io_context.hpp>

namespace orvanta {

// The I/O threads that every SerialQueue and every relay socket runs on: a few threads,
// each serving an io_context of its own, started on first use (every context's reactor
// built then, not on its first socket) and living for the whole process. A serial queue
// is pinned to one of them, so a relay's socket completions run on the thread that waits
// for them, with no hand-over between threads.
class IoThreads {
public:
    static unsigned threadCount();
    static asio::io_context& context(unsigned index);
    // The context for a new serial queue: each in turn.
    static asio::io_context& nextContext();
    // The context whose thread is the calling thread; none off the I/O threads.
    static asio::io_context* currentContext();
};

}  // namespace orvanta
