#include "platform/IoThreads.h"

#include <asio/executor_work_guard.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

thread_local asio::io_context* runningContext = nullptr;

struct Shared {
    struct Lane {
        asio::io_context context{1};  // one thread: asio can drop its internal locking hints
        asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};

        // asio builds a context's reactor (an epoll, an eventfd and a timerfd) for its first
        // I/O object. Built here, while descriptors are plenty, so that no later first use
        // (an accept or a timer inside some handler) meets descriptor exhaustion and throws.
        Lane() { asio::steady_timer buildsTheReactor(context); }
    };
    std::vector<std::unique_ptr<Lane>> lanes;
    std::atomic<unsigned> next{0};

    Shared() {
        const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);
        // Every lane is built before any thread starts: should one fail, none runs.
        for (unsigned i = 0; i < count; ++i) lanes.push_back(std::make_unique<Lane>());
        for (auto& lane : lanes) {
            std::thread([context = &lane->context] {
                runningContext = context;
                for (;;) {
                    try {
                        context->run();
                        return;
                    } catch (const std::exception& error) {
                        std::fprintf(stderr, "orvanta: uncaught error on an I/O thread: %s\n", error.what());
                    } catch (...) {
                        std::fprintf(stderr, "orvanta: uncaught error on an I/O thread\n");
                    }
                }
            }).detach();
        }
    }
};

Shared& shared() {
    static Shared* instance = new Shared;  // never destroyed: its threads run until exit
    return *instance;
}

}  // namespace

unsigned IoThreads::threadCount() { return static_cast<unsigned>(shared().lanes.size()); }

asio::io_context& IoThreads::context(unsigned index) {
    auto& lanes = shared().lanes;
    return lanes[index % lanes.size()]->context;
}

asio::io_context& IoThreads::nextContext() { return context(shared().next.fetch_add(1, std::memory_order_relaxed)); }

asio::io_context* IoThreads::currentContext() { return runningContext; }

}  // namespace orvanta
