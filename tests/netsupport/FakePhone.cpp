#include "netsupport/FakePhone.h"

#include "netsupport/LoopbackClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace orvanta::test {

FakePhone::FakePhone(const std::string& address, const std::vector<std::uint16_t>& ports) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    for (const auto port : ports) {
        const int tcp = bound(SOCK_STREAM, address, port);
        const int udp = bound(SOCK_DGRAM, address, port);
        if (tcp < 0 || udp < 0) throw std::system_error(errno, std::generic_category(), "fake phone bind");
        listeners_.push_back(tcp);
        datagrams_.push_back(udp);
    }
    thread_ = std::thread([this] { serve(); });
}

FakePhone::~FakePhone() {
    [[maybe_unused]] const auto written = ::write(wake_[1], "x", 1);
    thread_.join();
    for (const int fd : listeners_) ::close(fd);
    for (const int fd : datagrams_) ::close(fd);
    for (const int fd : connections_) ::close(fd);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void FakePhone::serve() {
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        for (const int fd : listeners_) fds.push_back({fd, POLLIN, 0});
        for (const int fd : datagrams_) fds.push_back({fd, POLLIN, 0});
        for (const int fd : connections_) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) return;
        std::vector<int> closed;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            if (std::find(listeners_.begin(), listeners_.end(), fd) != listeners_.end()) {
                const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) connections_.push_back(connection);
            } else if (std::find(datagrams_.begin(), datagrams_.end(), fd) != datagrams_.end()) {
                char buffer[2048];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0)
                    ::sendto(fd, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
            } else {
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0 || ::send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) closed.push_back(fd);
            }
        }
        for (const int fd : closed) {
            ::close(fd);
            connections_.erase(std::find(connections_.begin(), connections_.end(), fd));
        }
    }
}

}  // namespace orvanta::test
