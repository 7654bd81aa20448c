#pragma once

#include "dnssd/ZoneDumpFormat.h"

#include <avahi-client/lookup.h>
#include <avahi-common/watch.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orvanta {

// Browses one service type in one domain through Avahi and writes the zone dump: one set
// of lines per instance however many interfaces and protocols it is seen on, again when
// its SRV or TXT record changes, and its SRV and TXT lines every few seconds while it
// stays (Avahi reports nothing while a service stays, and the reader forgets a service it
// has not seen for a while). Nothing is written when an instance goes.
class ZoneDumpBrowser {
public:
    using Writer = std::function<void(const std::string&)>;

    ZoneDumpBrowser(const AvahiPoll* poll, std::string serviceType, std::string domain, Writer write);
    ~ZoneDumpBrowser();
    ZoneDumpBrowser(const ZoneDumpBrowser&) = delete;
    ZoneDumpBrowser& operator=(const ZoneDumpBrowser&) = delete;

    // Starts browsing on a running client; stop() drops the browser, its resolvers and
    // what they found (before the client is freed, or while the daemon is away).
    void start(AvahiClient* client);
    void stop();

private:
    // One resolver per interface and protocol that reported the instance.
    using Path = std::pair<AvahiIfIndex, AvahiProtocol>;
    struct Resolution {
        ZoneDumpBrowser* browser = nullptr;
        std::string instanceName;
        Path path{};
        AvahiServiceResolver* resolver = nullptr;
        std::optional<ZoneDumpFormat::Record> found;  // none until resolved, and after a loss
    };
    struct Instance {
        std::map<Path, std::unique_ptr<Resolution>> resolutions;
        std::optional<ZoneDumpFormat::Record> written;  // the record last written
    };

    static void browseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags flags, void* userdata);
    static void resolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* host, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                                AvahiLookupResultFlags flags, void* userdata);
    static void refreshCallback(AvahiTimeout* timeout, void* userdata);
    static void restartCallback(AvahiTimeout* timeout, void* userdata);

    void added(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name);
    void removed(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name);
    void resolved(Resolution& resolution, ZoneDumpFormat::Record record);
    void lost(Resolution& resolution);
    void refresh();
    void armRefresh();
    void browserFailed();

    const AvahiPoll* poll_;
    const std::string serviceType_;
    const std::string domain_;
    const Writer write_;
    AvahiClient* client_ = nullptr;
    AvahiServiceBrowser* browser_ = nullptr;
    AvahiTimeout* refreshTimer_ = nullptr;
    AvahiTimeout* restartTimer_ = nullptr;
    std::map<std::string, Instance> instances_;  // by raw instance name
};

}  // namespace orvanta
