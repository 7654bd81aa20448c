#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace orvanta::test {

// Small clients for the net tests that reach the relays and the fake phone.

sockaddr_in endpoint(const std::string& ip, std::uint16_t port);

// Whether a TCP listener and a UDP socket can bind ip:port now, as a relay would: nothing
// listens there and no UDP socket holds it.
bool canBind(const std::string& ip, std::uint16_t port);

// A socket of the type (SOCK_STREAM or SOCK_DGRAM) bound to ip:port, listening when it is
// TCP; the caller closes it. -1 with errno when the port is taken.
int bound(int type, const std::string& ip, std::uint16_t port);

// Connects to ip:port over TCP, sends the payload and reads as many bytes back: what came
// back, empty when nothing did.
std::string tcpRoundTrip(const std::string& ip, std::uint16_t port, const std::string& payload,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

// One datagram to ip:port and its echo; a few tries, as the first may race the relay's set-up
// of its flow. Empty when no echo came.
std::string udpRoundTrip(const std::string& ip, std::uint16_t port, const std::string& payload);

}  // namespace orvanta::test
