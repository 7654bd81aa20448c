#include "dnssd/AvahiConnection.h"

#include <avahi-common/error.h>
#include <avahi-common/timeval.h>

namespace orvanta {

namespace {

constexpr std::chrono::milliseconds kBusRetryDelay{1000};

}  // namespace

AvahiConnection::AvahiConnection(const AvahiPoll* poll) : poll_(poll) {}

AvahiConnection::~AvahiConnection() {
    if (retry_) poll_->timeout_free(retry_);
    if (client_) avahi_client_free(client_);
}

void AvahiConnection::start() { connect(); }

void AvahiConnection::connect() {
    int error = 0;
    // The callback runs inside avahi_client_new already, and takes the client from its
    // argument.
    connecting_ = true;
    AvahiClient* client = avahi_client_new(poll_, AVAHI_CLIENT_NO_FAIL, clientCallback, this, &error);
    connecting_ = false;
    client_ = client;
    if (!client) {
        // No system bus to wait on (yet): ask again in a moment.
        running_ = false;
        if (retry_) poll_->timeout_free(retry_);
        retry_ = nullptr;
        scheduleRetry(kBusRetryDelay);
    }
}

void AvahiConnection::clientCallback(AvahiClient* client, AvahiClientState state, void* userdata) {
    auto* self = static_cast<AvahiConnection*>(userdata);
    self->client_ = client;
    switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            self->running_ = true;
            if (self->onRunning) self->onRunning(client);
            break;
        case AVAHI_CLIENT_S_REGISTERING:
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_CONNECTING:
            if (self->running_ && self->onStopped) self->onStopped(false);
            self->running_ = false;
            break;
        case AVAHI_CLIENT_FAILURE:
            if (self->connecting_) break;  // avahi_client_new returns none: connect() retries
            // The daemon or the bus went away. The client cannot be freed from inside its
            // own callback: a timeout of zero does it on the next turn of the loop.
            self->scheduleRetry(std::chrono::milliseconds(0));
            break;
    }
}

void AvahiConnection::retryCallback(AvahiTimeout*, void* userdata) {
    auto* self = static_cast<AvahiConnection*>(userdata);
    self->poll_->timeout_free(self->retry_);
    self->retry_ = nullptr;
    self->dropClient();
    self->connect();
}

void AvahiConnection::dropClient() {
    if (!client_) return;
    if (onStopped) onStopped(true);
    running_ = false;
    avahi_client_free(client_);
    client_ = nullptr;
}

void AvahiConnection::scheduleRetry(std::chrono::milliseconds delay) {
    if (retry_) return;
    timeval when{};
    avahi_elapse_time(&when, static_cast<unsigned>(delay.count()), 0);
    retry_ = poll_->timeout_new(poll_, &when, retryCallback, this);
}

}  // namespace orvanta
