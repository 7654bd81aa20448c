#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::test {

// The phone at its mesh-VPN address: TCP and UDP echo on each of its ports. An echo is
// also a RemotePairing answer, as the probe only waits for a first byte back.
class FakePhone {
public:
    // Throws std::system_error when a port cannot be bound at the address.
    FakePhone(const std::string& address, const std::vector<std::uint16_t>& ports);
    ~FakePhone();
    FakePhone(const FakePhone&) = delete;
    FakePhone& operator=(const FakePhone&) = delete;

private:
    void serve();

    int wake_[2];
    std::vector<int> listeners_;
    std::vector<int> datagrams_;
    std::vector<int> connections_;  // serving thread only
    std::thread thread_;
};

}  // namespace orvanta::test
