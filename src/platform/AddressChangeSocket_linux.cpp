#include "platform/AddressChangeSocket.h"

#include "platform/SystemError.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

int AddressChangeSocket::open() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) throwErrno(errno, "netlink route socket");
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        throwErrno(error, "bind netlink route socket");
    }
    return fd;
}

void AddressChangeSocket::drain(int descriptor) {
    char buffer[65536];
    for (;;) {
        const ssize_t received = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received > 0) continue;
        // ENOBUFS: the kernel dropped messages under load; the caller's fresh look covers them.
        if (received < 0 && (errno == EINTR || errno == ENOBUFS)) continue;
        return;  // EAGAIN: nothing more for now
    }
}

}  // namespace orvanta
