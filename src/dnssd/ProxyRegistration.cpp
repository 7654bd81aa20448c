#include "dnssd/ProxyRegistration.h"

#include <avahi-common/error.h>

namespace orvanta {

ProxyRegistration::ProxyRegistration(CommandLine::ProxyRegistration request) : request_(std::move(request)) {}

ProxyRegistration::~ProxyRegistration() {
    if (group_) avahi_entry_group_free(group_);
}

void ProxyRegistration::publish(AvahiClient* client) {
    if (failed_) return;
    if (!group_) group_ = avahi_entry_group_new(client, groupCallback, this);
    if (!group_)
        return fail(std::string("could not make an entry group: ") + avahi_strerror(avahi_client_errno(client)));
    if (!avahi_entry_group_is_empty(group_)) return;

    const AvahiIfIndex interface = static_cast<AvahiIfIndex>(request_.interfaceIndex);
    const char* domain = request_.domain.empty() ? nullptr : request_.domain.c_str();
    AvahiAddress address{};
    address.proto = AVAHI_PROTO_INET;
    address.data.ipv4.address = request_.address.s_addr;

    // Without NO_REVERSE Avahi refuses the address ("Local name collision"): the
    // computer's own host owns the reverse record of its address.
    int error = avahi_entry_group_add_address(group_, interface, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_REVERSE,
                                              request_.host.c_str(), &address);
    if (error < 0) return fail(request_.host + ": " + avahi_strerror(error));

    // Avahi prepends each string and puts the list on the wire last to first: added in
    // argument order, the strings go out in argument order.
    AvahiStringList* txt = nullptr;
    for (const auto& string : request_.txt)
        txt = avahi_string_list_add_arbitrary(txt, reinterpret_cast<const uint8_t*>(string.data()), string.size());
    // NO_COOKIE: the TXT record stays exactly the phone's.
    error = avahi_entry_group_add_service_strlst(group_, interface, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE,
                                                 request_.instanceName.c_str(), request_.serviceType.c_str(), domain,
                                                 request_.host.c_str(), request_.port, txt);
    avahi_string_list_free(txt);
    if (error < 0) return fail(request_.instanceName + ": " + avahi_strerror(error));

    error = avahi_entry_group_commit(group_);
    if (error < 0) return fail(request_.instanceName + ": " + avahi_strerror(error));
}

void ProxyRegistration::withdraw(bool clientGoing) {
    if (!group_) return;
    if (!clientGoing) {
        avahi_entry_group_reset(group_);  // kept, filled again once the daemon runs
        return;
    }
    avahi_entry_group_free(group_);
    group_ = nullptr;
}

void ProxyRegistration::groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
    auto* self = static_cast<ProxyRegistration*>(userdata);
    switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            if (self->onEstablished) self->onEstablished();
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->fail(self->request_.instanceName + " on " + self->request_.host +
                       ": name collision (another host announces it)");
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->fail(self->request_.instanceName + ": " +
                       avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING: break;
    }
}

void ProxyRegistration::fail(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    if (onFailed) onFailed(reason);
}

}  // namespace orvanta
