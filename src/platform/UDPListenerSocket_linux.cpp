#include "platform/UDPListenerSocket.h"

#include <sys/socket.h>

namespace orvanta {

std::error_code UDPListenerSocket::prepare(int socket, int receiveBytes) {
    // No address reuse: on Linux it would let two UDP sockets share the port and hide that
    // it is taken, and a second bind of a busy port fails without it.
    // SO_RCVBUFFORCE passes net.core.rmem_max where the process may; otherwise the capped
    // size. A smaller buffer only drops more of a burst, so neither failure is an error.
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBytes, sizeof receiveBytes) != 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    return {};
}

}  // namespace orvanta
