#include "relay/UDPRelay.h"

#include "netsupport/PrivateNetwork.h"
#include "relay/support/BusyPortCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// Each test case runs in a network namespace of its own: fixed ports below Linux's
// ephemeral range are free, and one that nothing is bound to answers with ICMP.
constexpr const char* loopback = "127.0.0.1";
constexpr std::uint16_t relayPort = 20001;
constexpr std::uint16_t remotePort = 20002;

class Socket {
public:
    // A UDP socket bound to the port (0: any), without address reuse.
    explicit Socket(std::uint16_t port = 0) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        const auto a = address(port);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
            throw std::system_error(errno, std::system_category(), "bind");
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static sockaddr_in address(std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, loopback, &a.sin_addr);
        return a;
    }

    void setReceiveBuffer(int size) const { ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size); }

    std::uint16_t port() const {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }

    void sendTo(std::uint16_t port, const std::string& data) const {
        const auto a = address(port);
        ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }

    struct Datagram {
        std::string data;
        std::uint16_t fromPort;
    };
    std::optional<Datagram> receive(std::chrono::milliseconds timeout = 10s) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
        char buffer[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const auto n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return std::nullopt;
        return Datagram{std::string(buffer, static_cast<std::size_t>(n)), ntohs(from.sin_port)};
    }

private:
    int fd_;
};

class UDPRelayNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        relay = std::make_shared<UDPRelay>(loopback, relayPort, loopback, remotePort);
    }
    void TearDown() override {
        if (relay) relay->stop();
    }

    std::shared_ptr<UDPRelay> relay;
};

TEST_F(UDPRelayNetTest, EachSourceIsAFlowOfItsOwnWithItsOwnReplies) {
    const Socket phone(remotePort);
    relay->startBlocking(2.0);
    const Socket first, second;
    first.sendTo(relayPort, "one");
    second.sendTo(relayPort, "two");

    // The phone sees each flow from an outbound socket of its own and answers both.
    std::map<std::string, std::uint16_t> seen;
    for (int i = 0; i < 2; ++i) {
        const auto datagram = phone.receive();
        ASSERT_TRUE(datagram);
        seen[datagram->data] = datagram->fromPort;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen["one"], seen["two"]);
    phone.sendTo(seen["two"], "for two");
    phone.sendTo(seen["one"], "for one");

    const auto toFirst = first.receive();
    const auto toSecond = second.receive();
    ASSERT_TRUE(toFirst && toSecond);
    EXPECT_EQ(toFirst->data, "for one");
    EXPECT_EQ(toSecond->data, "for two");
    EXPECT_EQ(toFirst->fromPort, relayPort);  // replies leave from the listening socket
    EXPECT_EQ(relay->connectionCount(), 4u);

    // A second datagram of a source stays on its flow.
    first.sendTo(relayPort, "again");
    const auto again = phone.receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->fromPort, seen["one"]);
}

// A burst of first datagrams from new sources waits in the listener's buffer while the
// relay opens a flow for each, instead of overflowing it.
TEST_F(UDPRelayNetTest, ABurstOfNewSourcesLosesNoFirstDatagram) {
    test::raiseOpenFilesLimit();  // a socket per source here, and one per flow in the relay
    const Socket phone(remotePort);
    phone.setReceiveBuffer(64 << 20);
    relay->startBlocking(2.0);
    constexpr int sources = 5000;
    std::vector<std::unique_ptr<Socket>> macs;
    for (int i = 0; i < sources; ++i) macs.push_back(std::make_unique<Socket>());
    for (int i = 0; i < sources; ++i)
        macs[static_cast<std::size_t>(i)]->sendTo(relayPort, "first " + std::to_string(i));

    std::set<std::string> arrived;
    while (arrived.size() < static_cast<std::size_t>(sources)) {
        const auto datagram = phone.receive(5s);
        if (!datagram) break;
        arrived.insert(datagram->data);
    }
    EXPECT_EQ(arrived.size(), static_cast<std::size_t>(sources));
}

TEST_F(UDPRelayNetTest, EmptyDatagramsAreDroppedAndTheFlowGoesOn) {
    const Socket phone(remotePort);
    relay->startBlocking(2.0);
    const Socket mac;
    mac.sendTo(relayPort, "");
    mac.sendTo(relayPort, "after");
    const auto up = phone.receive();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->data, "after");

    phone.sendTo(up->fromPort, "");
    phone.sendTo(up->fromPort, "back");
    const auto down = mac.receive();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->data, "back");
}

TEST_F(UDPRelayNetTest, CarriesMoreThanAMegabyteEachWayInOrder) {
    const Socket phone(remotePort);
    relay->startBlocking(2.0);
    const Socket mac;
    auto echo = std::async(std::launch::async, [&] {
        for (int i = 0; i < 800; ++i) {
            auto datagram = phone.receive();
            if (!datagram) return i;
            std::string reply(datagram->data.rbegin(), datagram->data.rend());
            phone.sendTo(datagram->fromPort, reply);
        }
        return 800;
    });
    for (int i = 0; i < 800; ++i) {
        std::string payload(1400, static_cast<char>('a' + i % 26));
        payload.replace(0, std::to_string(i).size(), std::to_string(i));
        mac.sendTo(relayPort, payload);
        const auto reply = mac.receive();
        ASSERT_TRUE(reply) << "no reply to datagram " << i;
        ASSERT_EQ(reply->data, std::string(payload.rbegin(), payload.rend()));
    }
    EXPECT_EQ(echo.get(), 800);
}

TEST_F(UDPRelayNetTest, BusyPortFails) {
    const Socket holder(relayPort);

    test::expectBusyPortFails<UDPRelay>(
        [&] { return std::make_shared<UDPRelay>(loopback, relayPort, loopback, remotePort); });
}

// A refusal from the remote end ends the flow; the source's next datagram starts a new
// one, so the relay works again once the remote port is open.
TEST_F(UDPRelayNetTest, RefusedFlowEndsAndTheNextDatagramStartsAFreshOne) {
    relay->startBlocking(2.0);
    const Socket mac;
    {
        const Socket phone(remotePort);
        mac.sendTo(relayPort, "first");
        ASSERT_TRUE(phone.receive());
        EXPECT_EQ(relay->connectionCount(), 2u);
    }
    mac.sendTo(relayPort, "refused");
    EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }));

    const Socket phone(remotePort);
    mac.sendTo(relayPort, "third");
    const auto up = phone.receive();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->data, "third");
    phone.sendTo(up->fromPort, "answer");
    const auto down = mac.receive();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->data, "answer");
}

TEST_F(UDPRelayNetTest, StopClosesEveryFlowAndThePortCanBeBoundAgainAtOnce) {
    auto never = std::make_shared<UDPRelay>(loopback, relayPort + 1, loopback, remotePort);
    never->stop();
    never->stop();

    const Socket phone(remotePort);
    relay->startBlocking(2.0);
    const Socket mac;
    mac.sendTo(relayPort, "x");
    ASSERT_TRUE(phone.receive());
    EXPECT_EQ(relay->connectionCount(), 2u);

    relay->stop();
    EXPECT_EQ(relay->connectionCount(), 0u);
    EXPECT_FALSE(relay->isListening());
    relay->stop();

    auto again = std::make_shared<UDPRelay>(loopback, relayPort, loopback, remotePort);
    again->startBlocking(2.0);
    mac.sendTo(relayPort, "y");
    const auto up = phone.receive();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->data, "y");
    again->stop();
    EXPECT_NO_THROW(Socket{relayPort});
}

}  // namespace
}  // namespace orvanta
