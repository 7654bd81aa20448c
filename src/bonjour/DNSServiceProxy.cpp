#include "bonjour/DNSServiceProxy.h"

#include "platform/Subprocess.h"
#include "platform/Utf8.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace orvanta {

namespace {

void terminateProcess(pid_t pid) { ::kill(pid, SIGTERM); }

std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

DNSServiceProxy::ProxyError::ProxyError(Kind kind, std::error_code launchError, std::string description)
    : kind_(kind), launchError_(launchError), description_(std::move(description)) {}

DNSServiceProxy::ProxyError DNSServiceProxy::ProxyError::processLaunchFailed(std::error_code launchError,
                                                                             const std::string& launchDescription) {
    return ProxyError(Kind::processLaunchFailed, launchError, "processLaunchFailed(" + launchDescription + ")");
}

DNSServiceProxy::ProxyError DNSServiceProxy::ProxyError::notRunning() {
    return ProxyError(Kind::notRunning, {}, "notRunning");
}

DNSServiceProxy::DNSServiceProxy(ToolPaths tools, SignalSender sendTerminate)
    : DNSServiceProxy(std::move(tools), std::move(sendTerminate), Timeouts{}) {}

DNSServiceProxy::DNSServiceProxy(ToolPaths tools, SignalSender sendTerminate, Timeouts timeouts)
    : tools_(std::move(tools)),
      sendTerminate_(sendTerminate ? std::move(sendTerminate) : SignalSender(terminateProcess)),
      timeouts_(timeouts) {}

DNSServiceProxy::~DNSServiceProxy() { stop(); }

void DNSServiceProxy::registerProxyRecord(const std::string& instanceName, const std::string& serviceType,
                                          const std::string& domain, std::uint16_t port, const std::string& host,
                                          const std::string& targetIP, const std::string& interfaceName,
                                          const std::map<std::string, std::string>& txt) {
    stop();
    killOrphanedRegistrations(instanceName);

    std::vector<std::string> arguments{"-i",   interfaceName,        "-P", instanceName, serviceType,
                                       domain, std::to_string(port), host, targetIP};
    for (const auto& [key, value] : txt) arguments.push_back(key + "=" + value);

    try {
        process_ = Subprocess::launch(tools_.dnsSd, arguments);  // both outputs to the null device
    } catch (const std::system_error& error) {
        throw ProxyError::processLaunchFailed(error.code(), error.what());
    } catch (const std::exception& error) {  // a tool path that is not absolute
        throw ProxyError::processLaunchFailed(std::make_error_code(std::errc::invalid_argument), error.what());
    }
}

void DNSServiceProxy::stop() {
    if (!process_) return;
    if (process_->isRunning()) {
        process_->terminate();
        // A registration that ignores SIGTERM or hangs must not hold the main thread.
        if (!process_->waitUntilExit(timeouts_.terminationGrace)) {
            process_->kill();
            // SIGKILL ends it at once; should the kernel still hold it, its monitor reaps it later.
            process_->waitUntilExit(timeouts_.terminationGrace);
        }
    }
    process_.reset();
}

void DNSServiceProxy::killOrphanedRegistrations(const std::string& instanceName) const {
    // An empty name is part of every line: it must not end every registration of the user.
    if (instanceName.empty()) return;
    killMatchingProxyProcesses([&](const std::string& line) { return line.find(instanceName) != std::string::npos; },
                               tools_, sendTerminate_, timeouts_.processListing);
}

void DNSServiceProxy::killAllOrphanedProxyProcesses(const std::function<void(const std::string&)>& onLog,
                                                    const ToolPaths& tools, const SignalSender& sendTerminate) {
    killAllOrphanedProxyProcesses(onLog, tools, sendTerminate, Timeouts{});
}

void DNSServiceProxy::killAllOrphanedProxyProcesses(const std::function<void(const std::string&)>& onLog,
                                                    const ToolPaths& tools, const SignalSender& sendTerminate,
                                                    const Timeouts& timeouts) {
    const auto identifiers = killMatchingProxyProcesses([](const std::string&) { return true; }, tools, sendTerminate,
                                                        timeouts.processListing);
    if (identifiers.empty() || !onLog) return;
    std::string list;
    for (const pid_t pid : identifiers) {
        if (!list.empty()) list += ", ";
        list += std::to_string(pid);
    }
    onLog("Cleared " + std::to_string(identifiers.size()) +
          " leftover Bonjour proxy registration(s) from a previous launch (pid " + list + ").");
}

std::vector<pid_t> DNSServiceProxy::killMatchingProxyProcesses(const std::function<bool(const std::string&)>& test,
                                                               const ToolPaths& tools,
                                                               const SignalSender& sendTerminate,
                                                               std::chrono::milliseconds listingTimeout) {
    std::string output;
    try {
        auto ps = Subprocess::launch(tools.ps, {"-axo", "pid=,command="},
                                     {.standardOutput = Subprocess::Output::collect, .timeLimit = listingTimeout});
        ps->waitUntilExit();  // bounded: past its time the monitor kills it
        // Killed for its time: a cut-off list could name a process by half an identifier.
        if (ps->timedOut()) return {};
        output = ps->standardOutput();
    } catch (const std::exception&) {
        return {};
    }
    if (!Utf8::isValid(output)) return {};

    const SignalSender& send = sendTerminate ? sendTerminate : SignalSender(terminateProcess);
    const pid_t ownPid = ::getpid();
    std::vector<pid_t> identifiers;
    std::string_view rest(output);
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view rawLine = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);

        // One line per process, the identifier right-aligned, then the whole command line:
        //   "  4242 /usr/bin/dns-sd -i en0 -P iPhone _remotepairing._tcp local 55321 iPhone.local 192.0.2.10"
        const std::string line(trimSpacesAndTabs(rawLine));
        if (line.empty()) continue;
        if (line.find("dns-sd") == std::string::npos || line.find("-P") == std::string::npos || !test(line)) continue;
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0) continue;
        std::int32_t pid = 0;
        const char* first = line.data();
        const char* last = line.data() + space;
        const auto [end, error] = std::from_chars(first, last, pid);
        if (error != std::errc() || end != last) continue;
        // kill(0) and kill(-1) reach whole process groups, and we never end ourselves.
        if (pid <= 1 || pid == ownPid) continue;
        send(static_cast<pid_t>(pid));
        identifiers.push_back(static_cast<pid_t>(pid));
    }
    return identifiers;
}

}  // namespace orvanta
