#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// Whether a responder on the local network still answers for a host name: one multicast
// DNS query (asking for a unicast reply) on every suitable IPv4 interface, then a short
// wait for a matching answer. Stateless; BLOCKS the calling thread for the sends and then
// for at most the timeout, so call it off the main thread.
class LocalHostPresenceCheck {
public:
    LocalHostPresenceCheck() = delete;

    // True when the host counts as present. A name that cannot be encoded, no suitable
    // interface, or no interface the query could be sent on all count as present, so the
    // caller never bridges a phone it could not rule out.
    static bool isHostCurrentlyPresent(const std::string& host, double timeoutSeconds);

    struct Query {
        std::vector<std::uint8_t> packet;
        std::uint16_t transactionID = 0;
    };
    // The query datagram for the host (type ANY, class IN with the unicast-response bit),
    // with a fresh random transaction ID; none for a name that cannot be encoded.
    static std::optional<Query> makeQuery(const std::string& host);

private:
    // IPv4 addresses (network byte order) of the interfaces that are up, running,
    // multicast-capable and not loopback; one per address.
    static std::vector<std::uint32_t> localIPv4Interfaces();
    static bool awaitAnswer(const std::vector<int>& sockets, std::uint16_t transactionID, double timeoutSeconds);
};

}  // namespace orvanta
