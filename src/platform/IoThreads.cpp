#include "platform/IoThreads.h"

#include <asio/executor_work_guard.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

namespace orvanta {
namespace {

struct Shared {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);

    Shared() {
        // Sockets send with MSG_NOSIGNAL, but a pipe to a child that died must not kill us either.
        std::signal(SIGPIPE, SIG_IGN);
        for (unsigned i = 0; i < threads; ++i) {
            std::thread([this] {
                for (;;) {
                    try {
                        context.run();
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

asio::io_context& IoThreads::context() { return shared().context; }

unsigned IoThreads::threadCount() { return shared().threads; }

}  // namespace orvanta
