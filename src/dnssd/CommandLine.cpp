#include "dnssd/CommandLine.h"

#include <avahi-common/domain.h>
#include <net/if.h>

#include <optional>

namespace orvanta {

namespace {

constexpr std::size_t kMaximumTXTStringLength = 255;  // one length byte on the wire

CommandLine::UsageError error(const std::string& message) { return {message}; }

bool parsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

std::string withoutTrailingDot(std::string name) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

// Checks shared by both modes: what Avahi would refuse later is refused here, in one line.
std::optional<CommandLine::UsageError> checkTypeAndDomain(const std::string& serviceType, const std::string& domain) {
    if (!avahi_is_valid_service_type_strict(serviceType.c_str()))
        return error("not a service type: \"" + serviceType + "\"");
    if (!domain.empty() && !avahi_is_valid_domain_name(domain.c_str()))
        return error("not a domain: \"" + domain + "\"");
    return std::nullopt;
}

CommandLine::Result parseZoneDump(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) return error(CommandLine::usage());
    CommandLine::ZoneDump dump{arguments[1], arguments[2]};
    if (auto bad = checkTypeAndDomain(dump.serviceType, dump.domain)) return *bad;
    return dump;
}

CommandLine::Result parseProxyRegistration(const std::vector<std::string>& arguments) {
    if (arguments.size() < 9 || arguments[2] != "-P") return error(CommandLine::usage());
    CommandLine::ProxyRegistration registration;
    registration.interfaceName = arguments[1];
    registration.instanceName = arguments[3];
    registration.serviceType = arguments[4];
    registration.domain = arguments[5];
    registration.host = withoutTrailingDot(arguments[7]);

    if (registration.interfaceName.empty() || registration.interfaceName.size() >= IF_NAMESIZE)
        return error("not an interface name: \"" + registration.interfaceName + "\"");
    if (!avahi_is_valid_service_name(registration.instanceName.c_str()))
        return error("not a service instance name (1 to 63 bytes): \"" + registration.instanceName + "\"");
    if (auto bad = checkTypeAndDomain(registration.serviceType, registration.domain)) return *bad;
    if (!parsePort(arguments[6], registration.port)) return error("port out of range (1-65535): " + arguments[6]);
    if (!avahi_is_valid_fqdn(registration.host.c_str())) return error("not a host name: \"" + arguments[7] + "\"");
    if (::inet_pton(AF_INET, arguments[8].c_str(), &registration.address) != 1)
        return error("not an IPv4 address: \"" + arguments[8] + "\"");
    for (std::size_t i = 9; i < arguments.size(); ++i) {
        if (arguments[i].size() > kMaximumTXTStringLength)
            return error("TXT string " + std::to_string(i - 8) + " is longer than 255 bytes");
        registration.txt.push_back(arguments[i]);
    }
    registration.interfaceIndex = ::if_nametoindex(registration.interfaceName.c_str());
    if (registration.interfaceIndex == 0) return error("no such interface: \"" + registration.interfaceName + "\"");
    return registration;
}

}  // namespace

CommandLine::Result CommandLine::parse(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return error(usage());
    if (arguments[0] == "-Z") return parseZoneDump(arguments);
    if (arguments[0] == "-i") return parseProxyRegistration(arguments);
    return error(usage());
}

std::string CommandLine::usage() {
    return "usage: orvanta-dns-sd -Z TYPE DOMAIN | -i IF -P NAME TYPE DOMAIN PORT HOST IPv4 [key=value ...]";
}

}  // namespace orvanta
