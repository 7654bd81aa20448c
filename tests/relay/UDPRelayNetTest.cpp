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
    constexpr int sources = 5000;
    UDPRelay::Limits roomForAll;
    roomForAll.maxFlows = sources;
    relay = std::make_shared<UDPRelay>(loopback, relayPort, loopback, remotePort, roomForAll, nullptr);
    relay->startBlocking(2.0);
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

// The phone's view of a flow: the outbound port that the source's datagram arrives from.
std::optional<std::uint16_t> via(const Socket& phone, const Socket& mac, const std::string& text,
                                 std::chrono::milliseconds timeout = 10s) {
    mac.sendTo(relayPort, text);
    const auto datagram = phone.receive(timeout);
    if (!datagram || datagram->data != text) return std::nullopt;
    return datagram->fromPort;
}

// Any host that reaches the port can start flows, each holding a descriptor: a flood of new
// sources leaves one relay's cap of flows, and the flows that came first keep working.
TEST_F(UDPRelayNetTest, AFloodOfNewSourcesHoldsAtMostTheRelaysCapOfFlows) {
    test::raiseOpenFilesLimit();
    const Socket phone(remotePort);
    phone.setReceiveBuffer(16 << 20);
    relay->startBlocking(2.0);
    const Socket first;
    const auto firstFlow = via(phone, first, "first");
    ASSERT_TRUE(firstFlow);

    constexpr int flood = 400;
    std::vector<std::unique_ptr<Socket>> sources;
    for (int i = 0; i < flood; ++i) sources.push_back(std::make_unique<Socket>());
    for (const auto& source : sources) source->sendTo(relayPort, "flood");
    while (phone.receive(500ms)) {}

    EXPECT_EQ(relay->connectionCount(), 2u * 256);
    EXPECT_EQ(via(phone, first, "still here"), firstFlow);
}

// With the limits shrunk: an idle flow ends after the time-out, a flow that carries traffic
// outlives it; beyond the relay's cap or the bridge's a new flow ends the longest-idle one,
// of that relay or of any relay of the bridge, and gets no flow while every flow is busy.
TEST_F(UDPRelayNetTest, FlowsEndWhenIdleAndANewOneBeyondACapEndsTheLongestIdle) {
    UDPRelay::Limits limits;
    limits.idleTimeout = 2s;
    limits.maxFlows = 3;
    limits.carriesTraffic = 500ms;
    const auto rest = [] { std::this_thread::sleep_for(700ms); };  // longer than carriesTraffic
    const Socket phone(remotePort);
    relay = std::make_shared<UDPRelay>(loopback, relayPort, loopback, remotePort, limits, nullptr);
    relay->startBlocking(2.0);

    {
        SCOPED_TRACE("the relay's cap");
        const Socket a, b, c, d;
        const auto flowA = via(phone, a, "a"), flowB = via(phone, b, "b"), flowC = via(phone, c, "c");
        ASSERT_TRUE(flowA && flowB && flowC);
        rest();
        ASSERT_EQ(via(phone, b, "b busy"), flowB);  // a is now the longest idle, then c
        ASSERT_TRUE(via(phone, d, "d"));            // ends a's flow
        EXPECT_EQ(relay->connectionCount(), 6u);
        EXPECT_EQ(via(phone, c, "c busy"), flowC);
        EXPECT_EQ(via(phone, b, "b still"), flowB);
        // Every flow is busy now: a finds no room, and its datagram is dropped.
        EXPECT_FALSE(via(phone, a, "a again", 300ms));
        EXPECT_EQ(relay->connectionCount(), 6u);
    }
    {
        SCOPED_TRACE("the idle time-out");
        rest();
        const Socket busy;
        const auto busyFlow = via(phone, busy, "busy");  // ends another idle flow
        ASSERT_TRUE(busyFlow);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 3s) {
            // Replies count as traffic too.
            phone.sendTo(*busyFlow, "reply");
            ASSERT_TRUE(busy.receive());
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(relay->connectionCount(), 2u);  // the others idled out
        EXPECT_EQ(via(phone, busy, "busy still"), busyFlow);
        EXPECT_TRUE(eventually([&] { return relay->connectionCount() == 0; }, 5s));
    }
    {
        SCOPED_TRACE("the bridge's cap");
        constexpr std::uint16_t xPort = relayPort + 10, yPort = relayPort + 11;
        const auto budget = std::make_shared<UDPFlowBudget>(4, 500ms);
        auto x = std::make_shared<UDPRelay>(loopback, xPort, loopback, remotePort, limits, budget);
        auto y = std::make_shared<UDPRelay>(loopback, yPort, loopback, remotePort, limits, budget);
        x->startBlocking(2.0);
        y->startBlocking(2.0);
        const auto through = [&](std::uint16_t port, const Socket& mac, const std::string& text,
                                 std::chrono::milliseconds timeout = 10s) -> std::optional<std::uint16_t> {
            mac.sendTo(port, text);
            const auto datagram = phone.receive(timeout);
            if (!datagram || datagram->data != text) return std::nullopt;
            return datagram->fromPort;
        };
        const Socket x1, x2, y1, y2, y3, x3;
        ASSERT_TRUE(through(xPort, x1, "x1") && through(xPort, x2, "x2"));
        const auto flowY1 = through(yPort, y1, "y1");
        ASSERT_TRUE(flowY1 && through(yPort, y2, "y2"));
        EXPECT_EQ(budget->size(), 4u);
        rest();
        ASSERT_TRUE(through(xPort, x2, "x2 busy") && through(yPort, y2, "y2 busy"));
        ASSERT_EQ(through(yPort, y1, "y1 busy"), flowY1);
        // x1 is the longest idle of the bridge: a new flow on the other relay ends it.
        ASSERT_TRUE(through(yPort, y3, "y3"));
        EXPECT_TRUE(eventually([&] { return x->connectionCount() == 2; }));
        EXPECT_EQ(y->connectionCount(), 6u);
        EXPECT_EQ(budget->size(), 4u);
        // Every flow of the bridge is busy: x has room of its own, the bridge has none.
        EXPECT_FALSE(through(xPort, x3, "x3", 300ms));
        EXPECT_EQ(x->connectionCount(), 2u);
        x->stop();
        y->stop();
        EXPECT_EQ(budget->size(), 0u);
    }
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
