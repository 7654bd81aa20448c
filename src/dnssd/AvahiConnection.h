#pragma once

#include <avahi-client/client.h>
#include <avahi-common/watch.h>

#include <chrono>
#include <functional>

namespace orvanta {

// One client of avahi-daemon that is there whenever the daemon is: made at start, made
// again after the daemon (or its system bus) goes away, and waiting in between. Until the
// bus itself is there, a new client is tried every second; once it is, Avahi's own
// "no fail" mode waits for the daemon to come onto it.
//
// The users build their browsers and entry groups in onRunning and drop them in
// onStopped; both run on the poll loop, as does everything here.
class AvahiConnection {
public:
    explicit AvahiConnection(const AvahiPoll* poll);
    ~AvahiConnection();
    AvahiConnection(const AvahiConnection&) = delete;
    AvahiConnection& operator=(const AvahiConnection&) = delete;

    // The daemon is running (again) and the client can make objects.
    std::function<void(AvahiClient*)> onRunning;
    // The daemon is not running for now: its host name is being registered or collided
    // (objects stay valid but what they published is void), or it went away (objects are
    // freed with the client right after this returns: the callback must forget them).
    std::function<void(bool clientGoing)> onStopped;

    void start();

private:
    static void clientCallback(AvahiClient* client, AvahiClientState state, void* userdata);
    static void retryCallback(AvahiTimeout* timeout, void* userdata);
    void connect();
    void scheduleRetry(std::chrono::milliseconds delay);
    void dropClient();

    const AvahiPoll* poll_;
    AvahiClient* client_ = nullptr;
    AvahiTimeout* retry_ = nullptr;
    bool running_ = false;
    bool connecting_ = false;  // inside avahi_client_new
};

}  // namespace orvanta
