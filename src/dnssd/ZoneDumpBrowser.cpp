#include "dnssd/ZoneDumpBrowser.h"

#include <avahi-common/timeval.h>

namespace orvanta {

namespace {

constexpr unsigned kRefreshMilliseconds = 5000;
constexpr unsigned kRestartMilliseconds = 1000;

AvahiTimeout* newTimeout(const AvahiPoll* poll, unsigned milliseconds, AvahiTimeoutCallback callback, void* userdata) {
    timeval when{};
    avahi_elapse_time(&when, milliseconds, 0);
    return poll->timeout_new(poll, &when, callback, userdata);
}

std::vector<std::string> strings(AvahiStringList* txt) {
    std::vector<std::string> result;
    for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item))
        result.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(item)),
                            avahi_string_list_get_size(item));
    return result;
}

}  // namespace

ZoneDumpBrowser::ZoneDumpBrowser(const AvahiPoll* poll, std::string serviceType, std::string domain, Writer write)
    : poll_(poll), serviceType_(std::move(serviceType)), domain_(std::move(domain)), write_(std::move(write)) {}

ZoneDumpBrowser::~ZoneDumpBrowser() { stop(); }

void ZoneDumpBrowser::start(AvahiClient* client) {
    stop();
    client_ = client;
    browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType_.c_str(),
                                         domain_.empty() ? nullptr : domain_.c_str(), AvahiLookupFlags(0),
                                         browseCallback, this);
    if (!browser_) browserFailed();
    armRefresh();
}

void ZoneDumpBrowser::stop() {
    for (auto& [name, instance] : instances_)
        for (auto& [path, resolution] : instance.resolutions)
            if (resolution->resolver) avahi_service_resolver_free(resolution->resolver);
    instances_.clear();
    if (browser_) avahi_service_browser_free(browser_);
    browser_ = nullptr;
    if (refreshTimer_) poll_->timeout_free(refreshTimer_);
    refreshTimer_ = nullptr;
    if (restartTimer_) poll_->timeout_free(restartTimer_);
    restartTimer_ = nullptr;
    client_ = nullptr;
}

void ZoneDumpBrowser::browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                     AvahiBrowserEvent event, const char* name, const char*, const char*,
                                     AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<ZoneDumpBrowser*>(userdata);
    switch (event) {
        case AVAHI_BROWSER_NEW: self->added(interface, protocol, name); break;
        case AVAHI_BROWSER_REMOVE: self->removed(interface, protocol, name); break;
        case AVAHI_BROWSER_FAILURE: self->browserFailed(); break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
        case AVAHI_BROWSER_ALL_FOR_NOW: break;
    }
}

void ZoneDumpBrowser::added(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name) {
    Instance& instance = instances_[name];
    const Path path{interface, protocol};
    if (instance.resolutions.count(path)) return;
    auto resolution = std::make_unique<Resolution>();
    resolution->browser = this;
    resolution->instanceName = name;
    resolution->path = path;
    // Kept open, so that a changed TXT record is reported; without the address look-up,
    // which the zone dump does not show and which a host name of the phone's own may not
    // answer.
    resolution->resolver = avahi_service_resolver_new(client_, interface, protocol, name.c_str(), serviceType_.c_str(),
                                                      domain_.empty() ? nullptr : domain_.c_str(), AVAHI_PROTO_UNSPEC,
                                                      AVAHI_LOOKUP_NO_ADDRESS, resolveCallback, resolution.get());
    if (!resolution->resolver) {
        if (instance.resolutions.empty()) instances_.erase(name);
        return;
    }
    instance.resolutions.emplace(path, std::move(resolution));
}

void ZoneDumpBrowser::removed(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name) {
    const auto instance = instances_.find(name);
    if (instance == instances_.end()) return;
    const auto resolution = instance->second.resolutions.find(Path{interface, protocol});
    if (resolution == instance->second.resolutions.end()) return;
    avahi_service_resolver_free(resolution->second->resolver);
    instance->second.resolutions.erase(resolution);
    if (instance->second.resolutions.empty()) instances_.erase(instance);
}

void ZoneDumpBrowser::resolveCallback(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                                      const char* name, const char*, const char*, const char* host, const AvahiAddress*,
                                      uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto* resolution = static_cast<Resolution*>(userdata);
    if (event != AVAHI_RESOLVER_FOUND || !host) {
        // Timed out waiting for the records, or they went: the resolver listens on and
        // reports them again if they come back.
        resolution->browser->lost(*resolution);
        return;
    }
    resolution->browser->resolved(
        *resolution, ZoneDumpFormat::Record{name ? name : resolution->instanceName, resolution->browser->serviceType_,
                                            host, port, strings(txt)});
}

void ZoneDumpBrowser::resolved(Resolution& resolution, ZoneDumpFormat::Record record) {
    resolution.found = record;
    Instance& instance = instances_[resolution.instanceName];
    if (!instance.written) {
        write_(ZoneDumpFormat::instanceBlock(record));
    } else if (*instance.written != record) {
        write_(ZoneDumpFormat::recordLines(record));
    } else {
        return;  // the same record on another interface or protocol
    }
    instance.written = std::move(record);
}

void ZoneDumpBrowser::lost(Resolution& resolution) { resolution.found.reset(); }

void ZoneDumpBrowser::refreshCallback(AvahiTimeout*, void* userdata) {
    auto* self = static_cast<ZoneDumpBrowser*>(userdata);
    self->refresh();
    self->armRefresh();
}

// Every instance that some resolver still holds, with the record last written if one
// still has it, else with what one of them found.
void ZoneDumpBrowser::refresh() {
    for (auto& [name, instance] : instances_) {
        const ZoneDumpFormat::Record* current = nullptr;
        for (const auto& [path, resolution] : instance.resolutions) {
            if (!resolution->found) continue;
            if (!current || (instance.written && *resolution->found == *instance.written))
                current = &*resolution->found;
        }
        if (!current) continue;
        write_(instance.written ? ZoneDumpFormat::recordLines(*current) : ZoneDumpFormat::instanceBlock(*current));
        instance.written = *current;
    }
}

void ZoneDumpBrowser::armRefresh() {
    if (refreshTimer_) {
        timeval when{};
        avahi_elapse_time(&when, kRefreshMilliseconds, 0);
        poll_->timeout_update(refreshTimer_, &when);
    } else {
        refreshTimer_ = newTimeout(poll_, kRefreshMilliseconds, refreshCallback, this);
    }
}

// The browser cannot be freed from inside its own callback: it is made again a moment later.
void ZoneDumpBrowser::browserFailed() {
    if (restartTimer_ || !client_) return;
    restartTimer_ = newTimeout(poll_, kRestartMilliseconds, restartCallback, this);
}

void ZoneDumpBrowser::restartCallback(AvahiTimeout*, void* userdata) {
    auto* self = static_cast<ZoneDumpBrowser*>(userdata);
    AvahiClient* client = self->client_;
    self->start(client);  // stop() first frees this timeout
}

}  // namespace orvanta
