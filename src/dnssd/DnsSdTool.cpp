#include "dnssd/DnsSdTool.h"

#include "dnssd/AvahiConnection.h"
#include "dnssd/ProxyRegistration.h"
#include "dnssd/ZoneDumpBrowser.h"
#include "dnssd/ZoneDumpFormat.h"
#include "platform/TerminationSignals.h"

#include <avahi-common/simple-watch.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace orvanta {

namespace {

constexpr const char* kProgram = "orvanta-dns-sd";

void tell(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); }

// The poll loop, ended by a signal or by quit() with a status.
class Loop {
public:
    Loop() : poll_(avahi_simple_poll_new()) {
        if (!poll_) throw std::runtime_error("could not make a poll loop");
        // SIGTERM and SIGINT wake the poll loop through the signals' pipe; a closed output
        // is an error the writer sees, not a signal that ends the program.
        std::signal(SIGPIPE, SIG_IGN);
        const AvahiPoll* api = avahi_simple_poll_get(poll_);
        signalWatch_ = api->watch_new(api, TerminationSignals::install(), AVAHI_WATCH_IN, signalCallback, this);
    }
    ~Loop() {
        avahi_simple_poll_get(poll_)->watch_free(signalWatch_);
        avahi_simple_poll_free(poll_);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    const AvahiPoll* api() const { return avahi_simple_poll_get(poll_); }

    void quit(int status) {
        if (done_) return;
        done_ = true;
        status_ = status;
        avahi_simple_poll_quit(poll_);
    }

    int run() {
        while (!done_) {
            const int result = avahi_simple_poll_iterate(poll_, -1);
            if (result == 0) continue;
            if (result < 0 && errno == EINTR) continue;
            if (result < 0) quit(1);
            break;
        }
        return status_;
    }

private:
    static void signalCallback(AvahiWatch*, int, AvahiWatchEvent, void* userdata) {
        if (!TerminationSignals::drain().empty()) static_cast<Loop*>(userdata)->quit(0);
    }

    AvahiSimplePoll* poll_;
    AvahiWatch* signalWatch_ = nullptr;
    bool done_ = false;
    int status_ = 0;
};

// Writes a whole block to the pipe at once, so that the reader gets every record of it in
// one read wherever it can.
bool writeAll(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int DnsSdTool::run(const CommandLine::Result& commandLine) {
    try {
        if (const auto* usage = std::get_if<CommandLine::UsageError>(&commandLine)) {
            tell(usage->message);
            return 2;
        }
        if (const auto* dump = std::get_if<CommandLine::ZoneDump>(&commandLine)) return runZoneDump(*dump);
        return runProxyRegistration(std::get<CommandLine::ProxyRegistration>(commandLine));
    } catch (const std::exception& error) {
        tell(error.what());
        return 1;
    }
}

int DnsSdTool::runZoneDump(const CommandLine::ZoneDump& request) {
    Loop loop;
    auto write = [&loop](const std::string& text) {
        if (!writeAll(text)) loop.quit(1);  // the reader is gone
    };
    write(ZoneDumpFormat::header(request.serviceType, request.domain, std::chrono::system_clock::now()));

    AvahiConnection connection(loop.api());
    ZoneDumpBrowser browser(loop.api(), request.serviceType, request.domain, write);
    connection.onRunning = [&](AvahiClient* client) { browser.start(client); };
    connection.onStopped = [&](bool) { browser.stop(); };
    connection.start();
    const int status = loop.run();
    browser.stop();
    return status;
}

int DnsSdTool::runProxyRegistration(const CommandLine::ProxyRegistration& request) {
    Loop loop;
    AvahiConnection connection(loop.api());
    ProxyRegistration registration(request);
    registration.onFailed = [&](const std::string& reason) {
        tell(reason);
        loop.quit(1);
    };
    registration.onEstablished = [&] {
        writeAll("Registered " + request.instanceName + "." + request.serviceType + " on " + request.interfaceName +
                 " at " + request.host + ":" + std::to_string(request.port) + "\n");
    };
    connection.onRunning = [&](AvahiClient* client) { registration.publish(client); };
    connection.onStopped = [&](bool clientGoing) { registration.withdraw(clientGoing); };
    connection.start();
    const int status = loop.run();
    // Withdrawn before the client goes: Avahi sends the goodbyes.
    registration.withdraw(true);
    return status;
}

}  // namespace orvanta
