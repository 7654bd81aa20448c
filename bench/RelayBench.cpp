// Side-by-side figures of the TCP and UDP relays against a direct loopback connection and
// against socat, the opening and stopping of a default bridge's listeners, and the port
// scan. bench/run starts it inside a private network namespace, so the fixed ports below
// are free and nothing but this process listens. Prints one table.

#include "network/RemotePairingProbe.h"
#include "platform/IoThreads.h"
#include "platform/ProcessStartup.h"
#include "relay/TCPRelay.h"
#include "relay/UDPRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace orvanta;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* loopback = "127.0.0.1";
constexpr std::uint16_t serverPort = 21000;   // the "phone": sink, echo
constexpr std::uint16_t relayPort = 21001;    // our relay
constexpr std::uint16_t socatPort = 21002;    // socat doing the same
constexpr std::uint16_t haproxyPort = 21003;  // haproxy doing the same (TCP only)
constexpr std::uint16_t relaysPort = 21010;   // eight more relays, 21010-21017
constexpr auto streamTime = 1500ms;
constexpr auto udpTime = 1000ms;
constexpr int roundTrips = 20000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

sockaddr_in address(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, loopback, &a.sin_addr);
    return a;
}

void fail(const char* what) {
    std::fprintf(stderr, "bench: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

Fd tcpListen(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const auto a = address(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), 64) != 0)
        fail("listen");
    return fd;
}

void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Connects, retrying for a while: a relay started by another process may not listen yet.
Fd tcpConnect(std::uint16_t port) {
    const auto deadline = Clock::now() + 5s;
    for (;;) {
        Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
        const auto a = address(port);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
        if (Clock::now() > deadline) fail("connect");
        std::this_thread::sleep_for(10ms);
    }
}

Fd udpSocket(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_DGRAM, 0));
    int size = 4 << 20;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const auto a = address(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) fail("bind udp");
    return fd;
}

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCPU() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return cpuSeconds(usage);
}

double processCPU() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// User and system CPU of another process, with its reaped children (socat forks one per
// connection), from /proc.
double processCPU(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = end + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // Fields 14-17 of stat(5): utime, stime, cutime, cstime; here counted from field 3.
    double ticks = 0;
    for (std::size_t i = 11; i <= 14 && i < fields.size(); ++i) ticks += std::stod(fields[i]);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Throughput {
    double bytesPerSecond = 0;
    double bytes = 0;
    // CPU that this process spent outside the benchmark's own senders and readers: the
    // relay's threads.
    double relayCPU = 0;
};

// Bytes per second from `streams` connections to `port`, each sending for streamTime,
// counted where the server (on serverPort) receives them.
Throughput tcpThroughput(const std::vector<std::uint16_t>& ports, int streams) {
    const auto listener = tcpListen(serverPort);
    std::atomic<std::uint64_t> received = 0;
    std::mutex loadMutex;
    double loadCPU = 0;  // of the senders and readers
    auto addLoad = [&](double seconds) {
        std::lock_guard lock(loadMutex);
        loadCPU += seconds;
    };
    std::vector<std::thread> readers;
    std::thread acceptor([&] {
        for (int i = 0; i < streams; ++i) {
            int fd = ::accept(listener.get(), nullptr, nullptr);
            if (fd < 0) fail("accept");
            readers.emplace_back([&, fd] {
                const double before = threadCPU();
                std::vector<char> buffer(1 << 20);
                for (;;) {
                    const auto n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0) break;
                    received += static_cast<std::uint64_t>(n);
                }
                ::close(fd);
                addLoad(threadCPU() - before);
            });
        }
    });
    std::vector<Fd> clients;
    for (int i = 0; i < streams; ++i) clients.push_back(tcpConnect(ports[static_cast<std::size_t>(i) % ports.size()]));
    acceptor.join();

    const double cpuBefore = processCPU();
    const auto start = Clock::now();
    const auto deadline = start + streamTime;
    std::vector<std::thread> senders;
    for (auto& client : clients) {
        senders.emplace_back([&client, deadline, &addLoad] {
            const double before = threadCPU();
            std::vector<char> block(65536, 'x');
            while (Clock::now() < deadline) {
                if (::send(client.get(), block.data(), block.size(), MSG_NOSIGNAL) <= 0) break;
            }
            ::shutdown(client.get(), SHUT_WR);
            addLoad(threadCPU() - before);
        });
    }
    for (auto& sender : senders) sender.join();
    for (auto& reader : readers) reader.join();
    const auto elapsed = seconds(Clock::now() - start);
    const double bytes = static_cast<double>(received.load());
    return {bytes / elapsed, bytes, std::max(0.0, processCPU() - cpuBefore - loadCPU)};
}

struct Latency {
    double median = 0;
    double p99 = 0;
};

// Round trips of one byte through `port` to an echo on serverPort, in microseconds.
Latency roundTrip(std::uint16_t port) {
    const auto listener = tcpListen(serverPort);
    std::thread echo([&] {
        Fd fd(::accept(listener.get(), nullptr, nullptr));
        noDelay(fd.get());
        char byte;
        while (::recv(fd.get(), &byte, 1, 0) == 1) {
            if (::send(fd.get(), &byte, 1, MSG_NOSIGNAL) != 1) break;
        }
    });
    const auto client = tcpConnect(port);
    noDelay(client.get());
    std::vector<double> samples;
    samples.reserve(roundTrips);
    char byte = 'x';
    for (int i = 0; i < roundTrips + 1000; ++i) {
        const auto before = Clock::now();
        if (::send(client.get(), &byte, 1, MSG_NOSIGNAL) != 1 || ::recv(client.get(), &byte, 1, 0) != 1) fail("echo");
        if (i >= 1000) samples.push_back(seconds(Clock::now() - before) * 1e6);
    }
    ::shutdown(client.get(), SHUT_WR);
    echo.join();
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Datagrams per second delivered to serverPort from one sender blasting 512-byte
// datagrams at `port` for udpTime.
double udpRate(std::uint16_t port) {
    const auto sink = udpSocket(serverPort);
    std::atomic<bool> counting = false;
    std::atomic<bool> done = false;
    std::atomic<std::uint64_t> delivered = 0;
    std::atomic<bool> warm = false;
    std::thread reader([&] {
        char buffer[2048];
        while (!done) {
            pollfd p{sink.get(), POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            while (::recv(sink.get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                warm = true;
                if (counting) ++delivered;
            }
        }
    });
    Fd sender(::socket(AF_INET, SOCK_DGRAM, 0));
    const auto a = address(port);
    std::vector<char> datagram(512, 'u');
    // Until the path carries a datagram (socat forks a child for the first one).
    const auto warmDeadline = Clock::now() + 5s;
    while (!warm && Clock::now() < warmDeadline) {
        ::sendto(sender.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(50ms);
    counting = true;
    const auto start = Clock::now();
    while (Clock::now() - start < udpTime)
        ::sendto(sender.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    std::this_thread::sleep_for(100ms);  // what is still in flight
    counting = false;
    done = true;
    reader.join();
    return static_cast<double>(delivered.load()) / seconds(udpTime);
}

// socat or haproxy doing what a relay does, in a process group of its own.
class Peer {
public:
    Peer(const std::string& path, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), path);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&pid_, path.c_str(), nullptr, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~Peer() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool running() const { return pid_ > 0; }
    // Its CPU so far, once the children it forked for finished connections are reaped and
    // counted in its own figures.
    double cpu() const {
        if (pid_ <= 0) return 0;
        const auto deadline = Clock::now() + 3s;
        while (hasChildren() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        return processCPU(pid_);
    }

private:
    bool hasChildren() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos || name == std::to_string(pid_)) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto end = text.rfind(')');
            if (end == std::string::npos) continue;
            // After the name: state, ppid, pgrp.
            char state = 0;
            long ppid = 0, pgrp = 0;
            if (std::sscanf(text.c_str() + end + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3 && pgrp == pid_)
                return true;
        }
        return false;
    }

    pid_t pid_ = -1;
};

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

long openDescriptors() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

void raiseOpenFilesLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string format(double value, int decimals = 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct Row {
    std::string measure, direct, orvanta, socat, haproxy, ratio, socatRatio, haproxyRatio, goal, met;
};

std::string verdict(bool met) { return met ? "yes" : "NO"; }

}  // namespace

int main(int argc, char** argv) {
    std::string socatPath, haproxyPath;
    // --only scan,tcp1,tcp8,rtt,idle,udp,range runs those rows alone: a busy machine's noise
    // weighs less on short runs repeated.
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--socat") socatPath = argv[i + 1];
        if (std::string(argv[i]) == "--haproxy") haproxyPath = argv[i + 1];
        if (std::string(argv[i]) == "--only") only = "," + std::string(argv[i + 1]) + ",";
    }
    const auto wants = [&only](const char* rows) {
        return only.empty() || only.find("," + std::string(rows) + ",") != std::string::npos;
    };
    const bool peersWanted = wants("tcp1") || wants("tcp8") || wants("rtt") || wants("udp");
    ProcessStartup::prepare();
    raiseOpenFilesLimit();  // all the hard limit allows: the benchmarks open more than a bridge
    std::vector<Row> rows;

    // The scan first: the tunnel range's listeners below sit inside its port range.
    const auto scan = [] {
        const auto start = Clock::now();
        const auto report = RemotePairingProbe::scanForControlChannel(
            loopback, std::nullopt, PortRange{49152, 65535}, 19, 1.0, 96, [](std::uint16_t) {}, [] { return true; });
        if (report.remotePairingPort || !report.openButSilent.empty())
            std::fprintf(stderr, "bench: a scanned port answered\n");
        return seconds(Clock::now() - start);
    };
    const double coldScan = wants("scan") ? scan() : 0;
    const double warmScan = wants("scan") ? scan() : 0;

    auto relay = std::make_shared<TCPRelay>(loopback, relayPort, loopback, serverPort);
    relay->startBlocking(2.0);
    auto udpRelay = std::make_shared<UDPRelay>(loopback, relayPort, loopback, serverPort);
    udpRelay->startBlocking(2.0);
    std::vector<std::shared_ptr<TCPRelay>> eight;
    std::vector<std::uint16_t> eightPorts;
    for (std::uint16_t i = 0; i < 8; ++i) {
        eight.push_back(std::make_shared<TCPRelay>(loopback, relaysPort + i, loopback, serverPort));
        eight.back()->startBlocking(2.0);
        eightPorts.push_back(static_cast<std::uint16_t>(relaysPort + i));
    }

    std::unique_ptr<Peer> socatTCP;
    std::unique_ptr<Peer> socatUDP;
    std::unique_ptr<Peer> haproxy;
    if (!socatPath.empty() && peersWanted) {
        const std::string target = std::string("TCP4:") + loopback + ":" + std::to_string(serverPort) + ",nodelay";
        socatTCP = std::make_unique<Peer>(
            socatPath,
            std::vector<std::string>{
                "-b65536", "TCP4-LISTEN:" + std::to_string(socatPort) + ",bind=" + loopback + ",fork,reuseaddr,nodelay",
                target});
        socatUDP = std::make_unique<Peer>(
            socatPath,
            std::vector<std::string>{
                "-b65536", "UDP4-LISTEN:" + std::to_string(socatPort) + ",bind=" + loopback + ",fork,reuseaddr",
                std::string("UDP4:") + loopback + ":" + std::to_string(serverPort)});
    }
    const bool withSocat = socatTCP && socatTCP->running() && socatUDP && socatUDP->running();
    if (withSocat) tcpConnect(socatPort);  // returns once socat listens
    const auto haproxyConfig = std::filesystem::temp_directory_path() / "orvanta-bench-haproxy.cfg";
    if (!haproxyPath.empty() && peersWanted) {
        // Debian's haproxy with its defaults: one thread per core, no splicing.
        std::ofstream(haproxyConfig) << "global\n  maxconn 8000\n"
                                     << "defaults\n  mode tcp\n  timeout connect 5s\n  timeout client 1h\n"
                                     << "  timeout server 1h\n"
                                     << "frontend relay\n  bind " << loopback << ":" << haproxyPort << "\n"
                                     << "  default_backend phone\n"
                                     << "backend phone\n  server phone " << loopback << ":" << serverPort << "\n";
        haproxy =
            std::make_unique<Peer>(haproxyPath, std::vector<std::string>{"-db", "-q", "-f", haproxyConfig.string()});
    }
    const bool withHaproxy = haproxy && haproxy->running();
    if (withHaproxy) tcpConnect(haproxyPort);

    const double gbit = 8e-9;
    const double gib = static_cast<double>(1ull << 30);
    auto ratio = [](double value, double base) { return base > 0 ? format(value / base) : std::string("-"); };
    // TCP throughput, and with one stream the CPU each relay spends per GiB.
    for (const int streams : {1, 8}) {
        if (!wants(streams == 1 ? "tcp1" : "tcp8")) continue;
        const Throughput direct = tcpThroughput({serverPort}, streams);
        const Throughput through = tcpThroughput({relayPort}, streams);
        Throughput viaSocat, viaHaproxy;
        double socatCPU = 0, haproxyCPU = 0;
        if (withSocat) {
            const double before = socatTCP->cpu();
            viaSocat = tcpThroughput({socatPort}, streams);
            socatCPU = socatTCP->cpu() - before;
        }
        if (withHaproxy) {
            const double before = haproxy->cpu();
            viaHaproxy = tcpThroughput({haproxyPort}, streams);
            haproxyCPU = haproxy->cpu() - before;
        }
        const double d = direct.bytesPerSecond, o = through.bytesPerSecond, so = viaSocat.bytesPerSecond,
                     h = viaHaproxy.bytesPerSecond;
        if (streams == 1) {
            rows.push_back({"TCP 1 stream (Gbit/s)", format(d * gbit), format(o * gbit),
                            withSocat ? format(so * gbit) : "-", withHaproxy ? format(h * gbit) : "-", ratio(o, d),
                            ratio(so, d), ratio(h, d), "ratio >= 0.9", verdict(o / d >= 0.9)});
            const double ours = through.relayCPU / (through.bytes / gib);
            const double theirs = withSocat ? socatCPU / (viaSocat.bytes / gib) : 0;
            const double haproxys = withHaproxy ? haproxyCPU / (viaHaproxy.bytes / gib) : 0;
            rows.push_back({"CPU seconds per GiB relayed, 1 stream", "-", format(ours, 3),
                            withSocat ? format(theirs, 3) : "-", withHaproxy ? format(haproxys, 3) : "-", "-",
                            withSocat ? "orv/soc " + format(ours / theirs) : "-", "", "<= 0.5 x socat",
                            withSocat ? verdict(ours <= 0.5 * theirs) : ""});
        } else {
            rows.push_back({"TCP 8 streams, one relay (Gbit/s)", format(d * gbit), format(o * gbit),
                            withSocat ? format(so * gbit) : "-", withHaproxy ? format(h * gbit) : "-", ratio(o, d),
                            ratio(so, d), ratio(h, d), ">= socat", withSocat ? verdict(o >= so) : ""});
            const Throughput spread = tcpThroughput(eightPorts, 8);
            rows.push_back({"TCP 8 streams, eight relays (Gbit/s)", format(d * gbit),
                            format(spread.bytesPerSecond * gbit), "-", "-", ratio(spread.bytesPerSecond, d), "-", "-",
                            "(context)", ""});
        }
    }

    // Round trips.
    if (wants("rtt")) {
        const auto direct = roundTrip(serverPort);
        const auto through = roundTrip(relayPort);
        const auto viaSocat = withSocat ? roundTrip(socatPort) : Latency{};
        const auto viaHaproxy = withHaproxy ? roundTrip(haproxyPort) : Latency{};
        rows.push_back({"TCP 1-byte round trip, median (us)", format(direct.median, 1), format(through.median, 1),
                        withSocat ? format(viaSocat.median, 1) : "-", withHaproxy ? format(viaHaproxy.median, 1) : "-",
                        ratio(through.median, direct.median), ratio(viaSocat.median, direct.median),
                        ratio(viaHaproxy.median, direct.median), "<= socat",
                        withSocat ? verdict(through.median <= viaSocat.median) : ""});
        rows.push_back({"TCP 1-byte round trip, p99 (us)", format(direct.p99, 1), format(through.p99, 1),
                        withSocat ? format(viaSocat.p99, 1) : "-", withHaproxy ? format(viaHaproxy.p99, 1) : "-",
                        ratio(through.p99, direct.p99), ratio(viaSocat.p99, direct.p99),
                        ratio(viaHaproxy.p99, direct.p99), "", ""});
    }

    // Memory an idle TCP pair holds: connections that moved a byte each way and went quiet.
    if (wants("idle")) {
        constexpr int idle = 2000;
        const auto listener = tcpListen(serverPort);
        std::vector<Fd> clients, phones;
        clients.reserve(idle);
        phones.reserve(idle);
        const long before = residentBytes();
        char byte = 'i';
        for (int i = 0; i < idle; ++i) {
            clients.push_back(tcpConnect(relayPort));
            phones.emplace_back(::accept(listener.get(), nullptr, nullptr));
            if (::send(clients.back().get(), &byte, 1, MSG_NOSIGNAL) != 1 ||
                ::recv(phones.back().get(), &byte, 1, 0) != 1 ||
                ::send(phones.back().get(), &byte, 1, MSG_NOSIGNAL) != 1 ||
                ::recv(clients.back().get(), &byte, 1, 0) != 1)
                fail("idle pair");
        }
        const double perPair = static_cast<double>(residentBytes() - before) / idle / 1024;
        rows.push_back({"memory per idle TCP pair (KiB, 2000 pairs)", "-", format(perPair, 1), "-", "-", "-", "-", "-",
                        "<= 8 KiB", verdict(perPair <= 8)});
    }

    // UDP.
    if (wants("udp")) {
        const double direct = udpRate(serverPort);
        const double through = udpRate(relayPort);
        const double viaSocat = withSocat ? udpRate(socatPort) : 0;
        rows.push_back({"UDP 512-byte datagrams delivered (k/s)", format(direct / 1e3, 0), format(through / 1e3, 0),
                        withSocat ? format(viaSocat / 1e3, 0) : "-", "-", ratio(through, direct),
                        withSocat ? ratio(viaSocat, direct) : "-", "-", "ratio >= 0.5",
                        verdict(through / direct >= 0.5)});
    }
    socatTCP.reset();
    socatUDP.reset();
    haproxy.reset();
    std::filesystem::remove(haproxyConfig);
    relay->stop();
    udpRelay->stop();
    for (auto& r : eight) r->stop();

    // A default bridge's tunnel range: 3001 TCP and 3001 UDP relays; the first time in the
    // process (the kernel's socket caches still cold) and once more.
    for (const bool cold : {true, false}) {
        if (!wants("range")) break;
        const long rssBefore = residentBytes();
        const long fdsBefore = openDescriptors();
        std::vector<std::shared_ptr<TCPRelay>> tcp;
        std::vector<std::shared_ptr<UDPRelay>> udp;
        tcp.reserve(3001);
        udp.reserve(3001);
        // As a bridge opens its tunnel range.
        std::vector<RelayListener*> all;
        all.reserve(6002);
        const auto start = Clock::now();
        for (int port = 55000; port <= 58000; ++port) {
            const auto p = static_cast<std::uint16_t>(port);
            tcp.push_back(std::make_shared<TCPRelay>(loopback, p, loopback, p));
            udp.push_back(std::make_shared<UDPRelay>(loopback, p, loopback, p));
            all.push_back(tcp.back().get());
            all.push_back(udp.back().get());
        }
        RelayListener::startAll(all);
        const double open = seconds(Clock::now() - start) * 1e3;
        std::this_thread::sleep_for(200ms);  // let every relay's queue arm its first wait
        const double rss = static_cast<double>(residentBytes() - rssBefore) / (1 << 20);
        const long fds = openDescriptors() - fdsBefore;
        std::size_t listening = 0;
        for (auto& r : tcp) listening += r->isListening();
        for (auto& r : udp) listening += r->isListening();

        // As a bridge stops its relays.
        const auto stopStart = Clock::now();
        RelayListener::stopAll(all);
        const double stop = seconds(Clock::now() - stopStart) * 1e3;

        const std::string when = cold ? " cold" : " again";
        rows.push_back({"open 3001 TCP + 3001 UDP relays" + when + " (ms)", "-", format(open, 1), "-", "-", "-", "-",
                        "-", "<= 150 ms", verdict(open <= 150)});
        rows.push_back({"  resident memory growth (MiB)", "-", format(rss, 1), "-", "-", "-", "-", "-", "<= 24 MiB",
                        verdict(rss <= 24)});
        rows.push_back({"  descriptors added / listening", "-", std::to_string(fds) + " / " + std::to_string(listening),
                        "-", "-", "-", "-", "-", "6002", verdict(listening == 6002)});
        rows.push_back({"stop() all 6002 relays" + when + " (ms)", "-", format(stop, 1), "-", "-", "-", "-", "-",
                        "<= 80 ms", verdict(stop <= 80)});
    }
    if (wants("scan")) {
        rows.push_back({"scan 16384 refused ports at 96 (s)", "-",
                        format(coldScan, 3) + " cold, " + format(warmScan, 3) + " warm", "-", "-", "-", "-", "-",
                        "<= 0.25 s", verdict(coldScan <= 0.25)});
    }

    const std::vector<std::size_t> widths = {44, 9, 24, 9, 9, 9, 12, 12, 15, 4};
    const Row header{"measure", "direct",  "orvanta", "socat", "haproxy",
                     "orv/dir", "soc/dir", "hap/dir", "goal",  "met"};
    auto print = [&](const Row& row) {
        const std::string* cells[] = {&row.measure, &row.direct,     &row.orvanta,      &row.socat, &row.haproxy,
                                      &row.ratio,   &row.socatRatio, &row.haproxyRatio, &row.goal,  &row.met};
        std::string line;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            std::string cell = *cells[i];
            if (cell.size() < widths[i]) cell.append(widths[i] - cell.size(), ' ');
            line += cell + " ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    };
    std::printf("Orvanta relays on loopback (private network namespace, %u I/O threads, %u cores)\n",
                IoThreads::threadCount(), std::thread::hardware_concurrency());
    print(header);
    for (const auto& row : rows) print(row);
    return 0;
}
