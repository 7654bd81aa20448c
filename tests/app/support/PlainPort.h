#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace orvanta::test {

// A TCP port on 127.0.0.1 that refuses (bound, not listening: nothing else can take it),
// stays silent (listening, never accepting) or hangs up on every connection it accepts.
class PlainPort {
public:
    enum class Behaviour { refuse, stallSilently, hangUp };

    explicit PlainPort(Behaviour behaviour);
    ~PlainPort();
    PlainPort(const PlainPort&) = delete;
    PlainPort& operator=(const PlainPort&) = delete;

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/api/latest"; }
    int accepted() const { return accepted_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::atomic<int> accepted_{0};
};

}  // namespace orvanta::test
