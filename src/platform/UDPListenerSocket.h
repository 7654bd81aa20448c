#pragma once

#include <system_error>

namespace orvanta {

// What a relay's UDP listening socket asks of the system between its open and its bind.
class UDPListenerSocket {
public:
    UDPListenerSocket() = delete;

    // Sets up an open, unbound UDP socket so that binding a port that another socket holds
    // fails, as it does for a TCP listener, and gives it a receive buffer of receiveBytes,
    // past the system's cap where the process may. An error when the socket cannot be set up.
    static std::error_code prepare(int socket, int receiveBytes);
};

}  // namespace orvanta
