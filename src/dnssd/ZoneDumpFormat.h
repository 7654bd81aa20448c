#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The text of `dns-sd -Z TYPE DOMAIN`, as the designed platform's tool writes it and the
// app's capture reads it: a header, then per service instance a PTR, an SRV and a TXT line,
// each record name in a 47-character column. Pure functions; nothing here talks to Avahi.
class ZoneDumpFormat {
public:
    ZoneDumpFormat() = delete;

    // One DNS label as dns-sd prints it: "." as "\.", a backslash as "\\", every byte from
    // 0x00 to 0x20 as "\DDD" in decimal (a space is "\032"), every other byte as it is.
    static std::string escapedLabel(std::string_view label);

    // A host name as Avahi hands it over (its own escaped form, "Janes-iPhone.local") in
    // dns-sd's escaping with the trailing dot ("Janes-iPhone.local."). A name Avahi's
    // escaping does not parse is kept as it came, with the dot.
    static std::string hostName(std::string_view avahiHostName);

    // One TXT string between double quotes: '"' and '\' escaped by a backslash; control
    // bytes, DEL and bytes that are not UTF-8 as "\DDD", so that no string can end a line
    // early or make the reader drop the chunk it arrives in.
    static std::string quotedTXTString(std::string_view text);

    // The lines the tool writes once, before any record; `now` in local time.
    static std::string header(std::string_view serviceType, std::string_view domain,
                              std::chrono::system_clock::time_point now);

    struct Record {
        std::string instanceName;  // raw, as it travels
        std::string serviceType;   // "_remotepairing._tcp"
        std::string host;          // as Avahi gives it
        std::uint16_t port = 0;
        std::vector<std::string> txt;  // raw strings, in wire order
        bool operator==(const Record&) const = default;
    };

    // A newly seen instance: an empty line, its PTR line, then its SRV and TXT lines.
    static std::string instanceBlock(const Record& record);
    // The SRV and TXT lines alone: a changed or repeated record.
    static std::string recordLines(const Record& record);
};

}  // namespace orvanta
