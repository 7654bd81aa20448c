#include "network/LocalHostPresenceCheck.h"

#include "netsupport/PrivateNetwork.h"
#include "platform/Subprocess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Datagram = std::vector<std::uint8_t>;

const char* const ip = "/usr/sbin/ip";

void addVethInterface(const std::string& name, const std::string& cidr) {
    const std::vector<std::vector<std::string>> steps = {
        {"link", "add", name, "type", "veth", "peer", "name", name + "p"},
        {"addr", "add", cidr, "dev", name},
        {"link", "set", name + "p", "up"},
        {"link", "set", name, "up"},
    };
    for (const auto& step : steps) {
        if (test::run(ip, step) != 0) throw std::runtime_error("ip " + step[0] + " " + step[1] + " failed");
    }
}

class LocalHostPresenceCheckNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    }
};

TEST_F(LocalHostPresenceCheckNetTest, WithoutARunningMulticastInterfaceTheHostCountsAsPresentAtOnce) {
    // Only lo, then an en0 whose link has no carrier (up, not running).
    const auto started = Clock::now();
    EXPECT_TRUE(LocalHostPresenceCheck::isHostCurrentlyPresent("phone.local.", 120));
    test::addEn0("192.0.2.10/24");
    ASSERT_EQ(test::run(ip, {"link", "set", "en0p", "down"}), 0);
    ASSERT_TRUE(test::waitUntilRunning("en0", false));
    EXPECT_TRUE(LocalHostPresenceCheck::isHostCurrentlyPresent("phone.local.", 120));
    EXPECT_LT(Clock::now() - started, 60s) << "waited although no query could be sent";
}

// A real mDNS responder in this namespace: avahi-daemon, announcing its own host name.
class AvahiResponder {
public:
    AvahiResponder(const test::TemporaryDirectory& folder, const std::string& hostName) {
        const auto config = folder / "avahi-daemon.conf";
        std::ofstream(config) << "[server]\nhost-name=" << hostName
                              << "\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=en0\nenable-dbus=no\n"
                                 "[publish]\npublish-aaaa-on-ipv4=no\n";
        // Its pid file lives in /run/avahi-daemon, which every namespace shares: give it a
        // private /run in a mount namespace of its own. sh execs, so the pid is avahi's.
        process_ = Subprocess::launch(
            "/usr/bin/unshare",
            {"-m", "/bin/sh", "-c",
             "mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && exec " + std::string(daemonPath) +
                 " --no-drop-root --no-chroot --no-rlimits -f '" + config.string() + "'"});
    }
    ~AvahiResponder() {
        process_->terminate();
        process_->waitUntilExit(10s);
    }
    bool isRunning() const { return process_->isRunning(); }

    static constexpr const char* daemonPath = "/usr/sbin/avahi-daemon";

private:
    std::unique_ptr<Subprocess> process_;
};

TEST_F(LocalHostPresenceCheckNetTest, AResponderForTheNameMakesItPresentAndOtherNamesAbsent) {
    if (::access(AvahiResponder::daemonPath, X_OK) != 0) GTEST_SKIP() << "avahi-daemon is not installed";
    test::addEn0("192.0.2.10/24");
    ASSERT_TRUE(test::waitUntilRunning("en0", true, 10s));
    test::TemporaryDirectory folder;
    AvahiResponder avahi(folder, "orvanta-phone");

    // It answers once it has probed its name, about a second after start.
    const auto deadline = Clock::now() + 30s;
    bool answered = false;
    while (!answered && Clock::now() < deadline && avahi.isRunning()) {
        answered = LocalHostPresenceCheck::isHostCurrentlyPresent("orvanta-phone.local.", 0.5);
    }
    ASSERT_TRUE(answered) << "avahi-daemon never answered";

    EXPECT_TRUE(LocalHostPresenceCheck::isHostCurrentlyPresent("Orvanta-Phone.local.", 1.5));
    const auto started = Clock::now();
    EXPECT_FALSE(LocalHostPresenceCheck::isHostCurrentlyPresent("someone-else.local.", 1.5));
    EXPECT_GE(Clock::now() - started, 1400ms);
}

// Listens on the mDNS port of this namespace and answers every query that comes from the
// given source address with scripted datagrams, built from the query's transaction ID.
class ScriptedResponder {
public:
    using Script = std::function<std::vector<Datagram>(std::uint16_t transactionID)>;

    ScriptedResponder(const std::vector<std::string>& interfaceAddresses, std::string answerQueriesFrom, Script script)
        : answerFrom_(std::move(answerQueriesFrom)), script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(5353);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) throw std::runtime_error("bind 5353");
        for (const auto& address : interfaceAddresses) {
            ip_mreq membership{};
            ::inet_pton(AF_INET, "224.0.0.251", &membership.imr_multiaddr);
            ::inet_pton(AF_INET, address.c_str(), &membership.imr_interface);
            if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
                throw std::runtime_error("join 224.0.0.251 on " + address);
            }
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedResponder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    // Queries taken up so far (counted before the script runs).
    int queriesAnswered() const { return answered_; }

private:
    void serve() {
        std::uint8_t buffer[1500];
        while (!stop_) {
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 12 || (buffer[2] & 0x80)) continue;
            char text[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            if (answerFrom_ != text) continue;
            ++answered_;
            for (const auto& reply : script_(static_cast<std::uint16_t>((buffer[0] << 8) | buffer[1]))) {
                ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        }
    }

    int fd_ = -1;
    std::string answerFrom_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

Datagram reply(std::uint16_t id, std::uint8_t flagsHigh, std::uint16_t answers, size_t size = 40) {
    Datagram bytes(std::max<size_t>(size, 12), 0);
    bytes[0] = static_cast<std::uint8_t>(id >> 8);
    bytes[1] = static_cast<std::uint8_t>(id & 0xFF);
    bytes[2] = flagsHigh;
    bytes[6] = static_cast<std::uint8_t>(answers >> 8);
    bytes[7] = static_cast<std::uint8_t>(answers & 0xFF);
    bytes.resize(size);
    return bytes;
}

TEST_F(LocalHostPresenceCheckNetTest, OnlyAMatchingResponseWithAnswersCounts) {
    // Two interfaces; only the query sent on the second one gets replies, so every
    // socket is watched.
    test::addEn0("192.0.2.10/24");
    addVethInterface("en1", "198.51.100.10/24");
    ASSERT_TRUE(test::waitUntilRunning("en0", true, 10s));
    ASSERT_TRUE(test::waitUntilRunning("en1", true, 10s));

    const auto nearMisses = [](std::uint16_t id) {
        return std::vector<Datagram>{
            reply(id, 0x84, 0),                                  // a response without answers
            reply(id, 0x04, 1),                                  // answers, but not a response
            reply(id, 0x84, 1, 11),                              // shorter than a header
            reply(static_cast<std::uint16_t>(id ^ 1), 0x84, 1),  // another transaction
        };
    };
    struct Case {
        const char* what;
        ScriptedResponder::Script script;
        bool present;
    };
    const Case cases[] = {
        {"near misses only", nearMisses, false},
        {"near misses, then a match",
         [&](std::uint16_t id) {
             auto replies = nearMisses(id);
             replies.push_back(reply(id, 0x84, 1));
             return replies;
         },
         true},
        {"a bare header that matches", [](std::uint16_t id) { return std::vector<Datagram>{reply(id, 0x80, 1, 12)}; },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder responder({"192.0.2.10", "198.51.100.10"}, "198.51.100.10", c.script);
        EXPECT_EQ(LocalHostPresenceCheck::isHostCurrentlyPresent("phone.local.", 2.0), c.present);
        EXPECT_EQ(responder.queriesAnswered(), 1);
    }
}

TEST_F(LocalHostPresenceCheckNetTest, ASignalDuringTheWaitIsNoAnswer) {
    test::addEn0("192.0.2.10/24");
    ASSERT_TRUE(test::waitUntilRunning("en0", true, 10s));
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: poll fails with EINTR
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);

    // The responder holds its matching reply back until the checking thread has been
    // interrupted a few times.
    std::promise<void> interrupted;
    auto released = interrupted.get_future().share();
    ScriptedResponder responder({"192.0.2.10"}, "192.0.2.10", [released](std::uint16_t id) {
        released.wait();
        return std::vector<Datagram>{reply(id, 0x84, 1)};
    });
    std::promise<pthread_t> checkingThread;
    auto present = std::async(std::launch::async, [&] {
        checkingThread.set_value(::pthread_self());
        return LocalHostPresenceCheck::isHostCurrentlyPresent("phone.local.", 60);
    });
    const pthread_t checker = checkingThread.get_future().get();
    const auto deadline = Clock::now() + 30s;
    while (responder.queriesAnswered() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(responder.queriesAnswered(), 1);
    for (int i = 0; i < 10; ++i) {
        ::pthread_kill(checker, SIGUSR1);
        std::this_thread::sleep_for(20ms);
    }
    interrupted.set_value();
    EXPECT_TRUE(present.get());
}

}  // namespace
}  // namespace orvanta
