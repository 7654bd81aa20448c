#pragma once

#include "netsupport/WatchedProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// One machine of a test LAN as Avahi sees it: an avahi-daemon in a network namespace
// (empty: the test's own), with a private mount namespace for its pid file and its static
// services, and, for a machine whose programs talk to it, a system bus of its own.
class AvahiHost {
public:
    struct Options {
        std::string networkNamespace;  // a named one (ip netns), or empty for ours
        std::string hostName;
        std::vector<std::string> interfaces;  // allow-interfaces
        bool withBus = true;                  // false: a phone, which only answers the network
        std::string serviceFile;              // an avahi .service file's XML, or empty
        bool ipv6 = false;                    // also mDNS over IPv6 (the links' link-local addresses)
    };

    // Only writes the configuration; nothing runs yet. The folder must be one the avahi
    // user can reach (0755), as the daemon drops to it and opens the bus there.
    AvahiHost(const std::filesystem::path& folder, Options options);
    ~AvahiHost();
    AvahiHost(const AvahiHost&) = delete;
    AvahiHost& operator=(const AvahiHost&) = delete;

    // Starts the bus (once) and the daemon, and waits until the daemon has its name and
    // its services. Throws std::runtime_error when it does not come up.
    void start();
    // SIGTERM to the daemon (it sends its goodbyes); the bus stays.
    void stopDaemon();
    // Puts another static service in place and has the daemon load it (SIGHUP).
    void replaceServiceFile(const std::string& serviceFile);
    bool daemonRunning() const { return daemon_ && daemon_->isRunning(); }
    std::string daemonLog() const { return daemon_ ? daemon_->output() : ""; }

    // "unix:path=…/bus", for the programs that talk to this host's daemon.
    std::string busAddress() const { return "unix:path=" + (folder_ / "bus").string(); }
    void startBus();

    // The command line that runs a tool on this machine with its bus.
    std::vector<std::string> command(const std::string& executable, const std::vector<std::string>& arguments) const;
    // Runs a tool on this machine and gives its standard output; empty when it failed.
    std::string run(const std::string& executable, const std::vector<std::string>& arguments) const;
    std::unique_ptr<WatchedProcess> watch(const std::string& executable,
                                          const std::vector<std::string>& arguments) const;

private:
    const std::filesystem::path folder_;
    const Options options_;
    std::unique_ptr<WatchedProcess> bus_;
    std::unique_ptr<WatchedProcess> daemon_;
};

}  // namespace orvanta::test
