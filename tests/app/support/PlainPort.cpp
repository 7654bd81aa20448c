#include "app/support/PlainPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace orvanta::test {

PlainPort::PlainPort(Behaviour behaviour) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("could not bind a loopback port");
    port_ = ntohs(address.sin_port);
    if (behaviour == Behaviour::refuse) return;
    if (::listen(fd_, 16) != 0) throw std::runtime_error("listen failed");
    if (behaviour == Behaviour::hangUp) {
        acceptor_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) return;  // shut down
                ++accepted_;
                ::close(connection);
            }
        });
    }
}

PlainPort::~PlainPort() {
    ::shutdown(fd_, SHUT_RDWR);  // wakes the acceptor
    if (acceptor_.joinable()) acceptor_.join();
    ::close(fd_);
}

}  // namespace orvanta::test
