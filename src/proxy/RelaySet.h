#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

class TCPRelay;
class UDPFlowBudget;
class UDPRelay;

// The relays of one bridge start: for each local port a TCP and a UDP relay, listed in the
// order the bridge keeps them (the control channel first, then the tunnel range ascending,
// then discovered ports as they came), and the device-side ports they cover. Main queue,
// except the failure handler.
class RelaySet {
public:
    enum class Role { controlChannel, tunnelRange, discovered };

    // A TCP and a UDP relay on one port; `id` names this opening of it.
    struct Pair {
        std::uint64_t id = 0;
        std::shared_ptr<TCPRelay> tcp;
        std::shared_ptr<UDPRelay> udp;
    };

    struct Failure {
        Role role;
        std::uint16_t port;     // the local port
        const char* transport;  // "TCP" or "UDP"
        std::error_code error;
        std::uint64_t pairID;
    };
    // Told on the relay's queue when a listener of this set fails: one opened by open(), at
    // its start or later; the control channel's only once it is bound.
    using FailureHandler = std::function<void(const Failure&)>;
    using LogFunction = std::function<void(const std::string&)>;

    // The UDP relays it opens share flowBudget, the bridge's cap on UDP flows (none: no cap
    // beyond each relay's own).
    explicit RelaySet(FailureHandler onFailure = {}, std::shared_ptr<UDPFlowBudget> flowBudget = {});

    // Blocks up to timeoutSeconds per listener. Binds the control channel, a TCP and a UDP
    // relay on one local port forwarding to remoteHost:devicePort: on devicePort, else on the
    // next ports above it (maxAttempts in all, never past 65535), logging each port given
    // up on (the line's text without the bridge's name). Adds the pair first, covering
    // devicePort, and returns its local port; throws the last listener error, with nothing
    // of this call left open.
    std::uint16_t bindControlChannel(const std::string& localIP, const std::string& remoteHost,
                                     std::uint16_t devicePort, int maxAttempts, double timeoutSeconds,
                                     const LogFunction& log);
    // Creates and starts a TCP and a UDP relay on localIP:port forwarding to remoteHost:port;
    // nothing is added yet. Throws what start() throws, with nothing of this call left open.
    Pair open(Role role, const std::string& localIP, std::uint16_t port, const std::string& remoteHost);
    // Opens and adds a relay pair for every port from first to last but `skip` (none when
    // last is below first, never port 0), each covered. Throws as open() does, with every
    // pair this call opened stopped again.
    void openRange(const std::string& localIP, const std::string& remoteHost, std::uint32_t first, std::uint32_t last,
                   std::uint16_t skip);
    // The ports openRange() opens relay pairs for.
    static std::size_t rangeSize(std::uint32_t first, std::uint32_t last, std::uint16_t skip);
    // Appends an opened pair and covers its port.
    void add(Pair pair);
    // Stops the pairs on a port other than the control channel's, which stay listed.
    void stopPairsOn(std::uint16_t port);
    // Stops every relay and forgets them and the covered ports.
    void closeAll();

    bool holds(std::uint64_t pairID) const { return held_.contains(pairID); }
    void uncover(std::uint16_t port) { covered_.erase(port); }

    const std::vector<std::shared_ptr<TCPRelay>>& tcpRelays() const noexcept { return tcp_; }
    const std::vector<std::shared_ptr<UDPRelay>>& udpRelays() const noexcept { return udp_; }
    const std::set<std::uint16_t>& coveredPorts() const noexcept { return covered_; }

private:
    // A failure handler for one listener of the pair `id` on `port`.
    std::function<void(const std::error_code&)> failureHandler(Role role, std::uint16_t port, std::uint64_t id,
                                                               const char* transport) const;

    FailureHandler onFailure_;
    std::shared_ptr<UDPFlowBudget> flowBudget_;
    std::vector<std::shared_ptr<TCPRelay>> tcp_;
    std::vector<std::shared_ptr<UDPRelay>> udp_;
    std::set<std::uint16_t> covered_;
    std::set<std::uint64_t> held_;
    bool hasControlChannel_ = false;
    std::uint64_t nextID_ = 1;
};

}  // namespace orvanta
