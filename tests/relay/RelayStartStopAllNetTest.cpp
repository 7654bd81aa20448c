#include "relay/RelayListener.h"

#include "netsupport/LoopbackClient.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/IoThreads.h"
#include "relay/TCPRelay.h"
#include "relay/UDPRelay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <asio/post.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace orvanta {
namespace {

constexpr const char* loopback = "127.0.0.1";
constexpr std::uint16_t firstPort = 21000;
constexpr int pairs = 64;
constexpr std::uint16_t phonePort = 22000;

// Whether the socket sees its peer gone (end of stream or reset) within a few seconds.
bool peerGone(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    char byte;
    const auto n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN);
}

// startAll and stopAll start and stop relays spread over every I/O thread: every listener is
// up (or its failure on its way to onError) when startAll returns, and every connection is
// closed and every port free when stopAll returns. Called from a thread of the owner's, where
// the I/O threads do the work, and from an I/O thread itself, where they must not wait for
// their own thread.
class RelayStartStopAllNetTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    }
};

TEST_P(RelayStartStopAllNetTest, StartsAndStopsEveryRelayBeforeItReturns) {
    const bool fromIoThread = GetParam();
    const int phone = test::bound(SOCK_STREAM, loopback, phonePort);
    ASSERT_GE(phone, 0);
    constexpr auto busyPort = static_cast<std::uint16_t>(firstPort + pairs - 1);
    const int busy = test::bound(SOCK_STREAM, loopback, busyPort);
    ASSERT_GE(busy, 0);
    std::atomic<bool> busyReported = false;
    auto onIoThreadIf = [&](bool really, const std::function<void()>& work) {
        if (!really) return work();
        std::promise<void> done;
        asio::post(IoThreads::context(0), [&] {
            work();
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    };

    std::vector<std::shared_ptr<TCPRelay>> tcp;
    std::vector<std::shared_ptr<UDPRelay>> udp;
    std::vector<RelayListener*> all;
    for (int i = 0; i < pairs; ++i) {
        const auto port = static_cast<std::uint16_t>(firstPort + i);
        tcp.push_back(std::make_shared<TCPRelay>(loopback, port, loopback, phonePort));
        udp.push_back(std::make_shared<UDPRelay>(loopback, port, loopback, phonePort));
        all.push_back(tcp.back().get());
        all.push_back(udp.back().get());
    }
    tcp.back()->onError = [&](const std::error_code& error) { busyReported = error == std::errc::address_in_use; };
    onIoThreadIf(fromIoThread, [&] { RelayListener::startAll(all); });
    for (int i = 0; i < pairs; ++i) {
        EXPECT_EQ(tcp[static_cast<std::size_t>(i)]->isListening(), i != pairs - 1) << i;
        EXPECT_TRUE(udp[static_cast<std::size_t>(i)]->isListening()) << i;
    }
    EXPECT_TRUE(test::eventually([&] { return busyReported.load(); }));
    ::close(busy);

    // A live connection through the first relay.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in relay = test::endpoint(loopback, firstPort);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&relay), sizeof relay), 0);
    pollfd accepting{phone, POLLIN, 0};
    ASSERT_EQ(::poll(&accepting, 1, 5000), 1);
    const int outbound = ::accept(phone, nullptr, nullptr);
    ASSERT_GE(outbound, 0);

    onIoThreadIf(fromIoThread, [&] { RelayListener::stopAll(all); });

    for (int i = 0; i < pairs; ++i) {
        const auto port = static_cast<std::uint16_t>(firstPort + i);
        EXPECT_FALSE(tcp[static_cast<std::size_t>(i)]->isListening()) << port;
        EXPECT_FALSE(udp[static_cast<std::size_t>(i)]->isListening()) << port;
        EXPECT_TRUE(test::canBind(loopback, port)) << port;
    }
    EXPECT_EQ(tcp.front()->connectionCount(), 0u);
    EXPECT_TRUE(peerGone(client));
    EXPECT_TRUE(peerGone(outbound));
    RelayListener::stopAll(all);  // again: nothing more to do

    ::close(outbound);
    ::close(client);
    ::close(phone);
}

INSTANTIATE_TEST_SUITE_P(Callers, RelayStartStopAllNetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "fromAnIoThread" : "fromTheOwnersThread"; });

}  // namespace
}  // namespace orvanta
