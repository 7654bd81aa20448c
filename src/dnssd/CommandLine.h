#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orvanta {

// The two command lines the app runs, read from the program's arguments:
//   -Z TYPE DOMAIN                                          the zone dump
//   -i IF -P NAME TYPE DOMAIN PORT HOST IP [key=value ...]  the proxy registration
// Anything else is a usage error, told in one line.
class CommandLine {
public:
    struct ZoneDump {
        std::string serviceType;
        std::string domain;
    };

    struct ProxyRegistration {
        std::string interfaceName;
        unsigned interfaceIndex = 0;
        std::string instanceName;
        std::string serviceType;
        std::string domain;
        std::uint16_t port = 0;
        std::string host;  // without a trailing dot
        in_addr address{};
        std::vector<std::string> txt;  // in argument order
    };

    struct UsageError {
        std::string message;
    };

    using Result = std::variant<ZoneDump, ProxyRegistration, UsageError>;

    // The arguments after the program's name. The interface is looked up here, so that a
    // name the kernel does not know is an error at once.
    static Result parse(const std::vector<std::string>& arguments);

    static std::string usage();
};

}  // namespace orvanta
