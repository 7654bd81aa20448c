#include "app/UpdateChecker.h"

#include "netsupport/PrivateNetwork.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// Accepts on 127.0.0.1 and hangs up at once, counting connections: a fallback that fails.
class HangingUpPort {
public:
    HangingUpPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(fd_, 16) != 0)
            throw std::runtime_error("could not listen on loopback");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) return;
                ++accepted_;
                ::close(connection);
            }
        });
    }
    ~HangingUpPort() {
        ::shutdown(fd_, SHUT_RDWR);
        acceptor_.join();
        ::close(fd_);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/api/latest"; }
    int accepted() const { return accepted_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::atomic<int> accepted_{0};
};

class UpdateCheckerNetTest : public test::MainQueueTest {};

// In a namespace with only loopback no name server answers, so the name cannot be found;
// ".invalid" would not resolve anywhere.
TEST_F(UpdateCheckerNetTest, APrimaryHostThatCannotBeFoundLeadsToExactlyOneFallbackRequest) {
    if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    HangingUpPort fallback;
    UpdateChecker::Settings settings;
    settings.endpoint = "https://updates.orvanta-test.invalid/api/latest";
    settings.fallbackEndpoint = fallback.url();
    settings.runningVersion = "1.0.0";
    settings.interval = 1h;
    settings.timeout = 20s;
    auto checker = std::make_shared<UpdateChecker>(settings);
    checker->start();
    ASSERT_TRUE(runUntil([&] { return fallback.accepted() >= 1; }, 60s));
    runFor(500ms);
    EXPECT_EQ(fallback.accepted(), 1);
    EXPECT_FALSE(checker->hasCheckedSuccessfully());
    EXPECT_FALSE(checker->available());
}

}  // namespace
}  // namespace orvanta
