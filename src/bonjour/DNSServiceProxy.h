#pragma once

#include "platform/ToolPaths.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace orvanta {

class Subprocess;

// Advertises a phone's service on this machine's interface through one long-running
// `dns-sd -P` proxy registration, and ends registrations that an earlier run left behind
// (found in the `ps` list). Everything runs on the caller's thread (the main thread) and
// blocks it: stop() until dns-sd has exited, the clean-up until ps has listed everything,
// each for a bounded time.
class DNSServiceProxy {
public:
    class ProxyError : public std::exception {
    public:
        enum class Kind { processLaunchFailed, notRunning };

        // dns-sd could not be started; carries the launch error and its description.
        static ProxyError processLaunchFailed(std::error_code launchError, const std::string& launchDescription);
        static ProxyError notRunning();

        Kind kind() const noexcept { return kind_; }
        std::error_code launchError() const noexcept { return launchError_; }
        // The case name, with the launch error's description in parentheses.
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        ProxyError(Kind kind, std::error_code launchError, std::string description);
        Kind kind_;
        std::error_code launchError_;
        std::string description_;
    };

    // Sends the termination request to one process identifier; its result is ignored.
    // Tests pass a recorder so that nothing outside the test is ever signalled.
    using SignalSender = std::function<void(pid_t)>;

    // How long the main thread waits for the tools.
    struct Timeouts {
        // A registration still running this long after SIGTERM gets SIGKILL.
        std::chrono::milliseconds terminationGrace{2000};
        // A ps that has not finished by then is killed and counts as listing no process.
        std::chrono::milliseconds processListing{5000};
    };

    explicit DNSServiceProxy(ToolPaths tools = {}, SignalSender sendTerminate = {});
    DNSServiceProxy(ToolPaths tools, SignalSender sendTerminate, Timeouts timeouts);
    ~DNSServiceProxy();  // does what stop() does
    DNSServiceProxy(const DNSServiceProxy&) = delete;
    DNSServiceProxy& operator=(const DNSServiceProxy&) = delete;

    // Replaces this object's registration: stops it, ends other proxy registrations that
    // mention the same instance name, then launches
    // `dns-sd -i IF -P NAME TYPE DOMAIN PORT HOST IP key=value...` and returns at once.
    // Throws ProxyError (processLaunchFailed) when dns-sd cannot be started.
    void registerProxyRecord(const std::string& instanceName, const std::string& serviceType, const std::string& domain,
                             std::uint16_t port, const std::string& host, const std::string& targetIP,
                             const std::string& interfaceName, const std::map<std::string, std::string>& txt);

    // Ends this object's registration, if any, and waits for dns-sd to exit: SIGTERM, then
    // SIGKILL once the grace time has passed.
    void stop();

    bool isRegistered() const noexcept { return process_ != nullptr; }

    // Ends every proxy-registration process (a `ps` line holding "dns-sd" and "-P"); when
    // any was signalled and onLog is set, reports them all in one line.
    static void killAllOrphanedProxyProcesses(const std::function<void(const std::string&)>& onLog,
                                              const ToolPaths& tools = {}, const SignalSender& sendTerminate = {});
    static void killAllOrphanedProxyProcesses(const std::function<void(const std::string&)>& onLog,
                                              const ToolPaths& tools, const SignalSender& sendTerminate,
                                              const Timeouts& timeouts);

private:
    static std::vector<pid_t> killMatchingProxyProcesses(const std::function<bool(const std::string&)>& test,
                                                         const ToolPaths& tools, const SignalSender& sendTerminate,
                                                         std::chrono::milliseconds listingTimeout);
    void killOrphanedRegistrations(const std::string& instanceName) const;

    ToolPaths tools_;
    SignalSender sendTerminate_;
    Timeouts timeouts_;
    std::unique_ptr<Subprocess> process_;
};

}  // namespace orvanta
