#pragma once

#include "dnssd/CommandLine.h"

#include <avahi-client/publish.h>

#include <functional>
#include <string>

namespace orvanta {

// Publishes another host's service on one interface, as `dns-sd -P` does: the host's
// address record and the service at that host, in one entry group. It does not rename and
// does not fight over a name: a collision ends it (the real owner is still announcing).
class ProxyRegistration {
public:
    explicit ProxyRegistration(CommandLine::ProxyRegistration request);
    ~ProxyRegistration();
    ProxyRegistration(const ProxyRegistration&) = delete;
    ProxyRegistration& operator=(const ProxyRegistration&) = delete;

    // Once, with a one-line reason: the registration cannot stand (a name collision, or
    // Avahi refused a record).
    std::function<void(const std::string&)> onFailed;
    std::function<void()> onEstablished;

    // Publishes on a running client (again, after the daemon came back).
    void publish(AvahiClient* client);
    // The daemon withdrew everything for now (its own host name is being registered): the
    // group is emptied and kept. Or the client is going: the group is freed with it.
    void withdraw(bool clientGoing);

private:
    static void groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata);
    void fail(const std::string& reason);

    const CommandLine::ProxyRegistration request_;
    AvahiEntryGroup* group_ = nullptr;
    bool failed_ = false;
};

}  // namespace orvanta
