#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orvanta::test {

// Every *_net_tests binary runs in a network namespace of its own: this library moves the
// process there before main() (before any thread exists, so every later socket of every
// thread lives there too), with `lo` up. ctest runs each test case in its own process,
// so test cases never share interfaces, ports or multicast groups.
// Without root the move fails; isolated() then says so and tests skip.
bool isolated();
const std::string& isolationError();

// Runs a command (absolute path, no shell) and returns its exit status; output is dropped.
int run(const std::string& executable, const std::vector<std::string>& arguments);

// Creates `en0` as one end of a veth pair whose other end, `en0p`, stays in the same
// namespace, both up (en0 is RUNNING only while en0p is up), en0 with the address.
// Throws std::runtime_error when `ip` fails.
void addEn0(const std::string& cidr = "192.0.2.10/24");

// The kernel updates RUNNING a moment after the carrier changes (up to a second after a
// veth peer goes down): wait for the state wanted; false when it did not come in time.
bool waitUntilRunning(const std::string& interfaceName, bool running,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Raises the soft open-files limit to the hard limit (a tunnel range is ~6000 sockets).
void raiseOpenFilesLimit();

}  // namespace orvanta::test
