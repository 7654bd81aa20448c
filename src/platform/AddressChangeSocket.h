#pragma once

namespace orvanta {

// A socket that becomes readable when a network link or an IPv4 address of this machine
// changes: on Linux, a netlink route socket of the link and IPv4 address groups. What it
// says is not read, only that something changed.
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
