#pragma once

namespace orvanta {

// A socket that becomes readable when a network link, an IPv4 address or an IPv4 route of
// this machine changes (a default route moving to another link changes which interface
// serves the local network): on Linux, a netlink route socket of the link, IPv4 address
// and IPv4 route groups. What it says is not read, only that something changed.
class AddressChangeSocket {
public:
    AddressChangeSocket() = delete;

    // A new non-blocking, close-on-exec descriptor. Throws std::system_error when it cannot
    // be opened.
    static int open();
    // Reads and drops every message waiting on the descriptor.
    static void drain(int descriptor);
};

}  // namespace orvanta
