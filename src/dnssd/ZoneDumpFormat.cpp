#include "dnssd/ZoneDumpFormat.h"

#include "platform/Utf8.h"

#include <avahi-common/domain.h>

#include <cstdio>
#include <ctime>

namespace orvanta {

namespace {

void appendDecimalEscape(std::string& out, unsigned char byte) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "\\%03u", static_cast<unsigned>(byte));
    out += digits;
}

// The length of the well-formed UTF-8 character at the start of the bytes, 0 if there is none.
std::size_t utf8CharacterLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > bytes.size()) return 0;
    return Utf8::isValid(bytes.substr(0, length)) ? length : 0;
}

// The record name in the first column, padded to 47 characters as the tool pads it; a
// longer name is followed by one space.
std::string column(const std::string& name) {
    std::string text = name;
    if (text.size() < 47) text.resize(47, ' ');
    return text + " ";
}

std::string recordName(const ZoneDumpFormat::Record& record) {
    return ZoneDumpFormat::escapedLabel(record.instanceName) + "." + record.serviceType;
}

std::string withoutTrailingDot(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

std::string ZoneDumpFormat::escapedLabel(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '.' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte <= 0x20) {
            appendDecimalEscape(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string ZoneDumpFormat::hostName(std::string_view avahiHostName) {
    const std::string name = withoutTrailingDot(avahiHostName);
    std::string out;
    const char* cursor = name.c_str();
    while (*cursor) {
        char label[AVAHI_LABEL_MAX];
        if (!avahi_unescape_label(&cursor, label, sizeof label)) return name + ".";
        out += escapedLabel(label);
        out += '.';
    }
    return out.empty() ? "." : out;
}

std::string ZoneDumpFormat::quotedTXTString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            appendDecimalEscape(out, byte);
        } else if (byte >= 0x80) {
            const std::size_t length = utf8CharacterLength(text.substr(i));
            if (length == 0) {
                appendDecimalEscape(out, byte);
            } else {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        } else {
            out += c;
        }
        ++i;
    }
    return out + "\"";
}

std::string ZoneDumpFormat::header(std::string_view serviceType, std::string_view domain,
                                   std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // In the C locale whatever the user's: the tool's own words.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[64];
    std::snprintf(date, sizeof date, "DATE: ---%s %02d %s %04d---\n", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900);
    char time[64];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d  ...STARTING...\n", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds));

    std::string text = "Browsing for " + std::string(serviceType) + "." + withoutTrailingDot(domain) + "\n";
    text += date;
    text += time;
    text += "\n";
    text += "; To direct clients to browse a different domain, substitute that domain in place of '@'\n";
    text += column("lb._dns-sd._udp") + "PTR     @\n";
    text += "\n";
    text +=
        "; In the list of services below, the SRV records will typically reference dot-local Multicast DNS names.\n";
    text +=
        "; When transferring this zone file data to your unicast DNS server, you'll need to replace those "
        "dot-local\n";
    text += "; names with the correct fully-qualified (unicast) domain name of the target host offering the service.\n";
    return text;
}

std::string ZoneDumpFormat::instanceBlock(const Record& record) {
    return "\n" + column(record.serviceType) + "PTR     " + recordName(record) + "\n" + recordLines(record);
}

// 9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp SRV     0 0 49152 Janes-iPhone.local. ; Replace with unicast FQDN of target host
// 9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp TXT     "identifier=9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61" "ver=23"
std::string ZoneDumpFormat::recordLines(const Record& record) {
    const std::string name = column(recordName(record));
    // Avahi hands over no priority or weight; a responder's own services carry 0 0.
    std::string text = name + "SRV     0 0 " + std::to_string(record.port) + " " + hostName(record.host) +
                       " ; Replace with unicast FQDN of target host\n";
    text += name + "TXT    ";
    if (record.txt.empty()) text += " \"\"";  // a TXT record holds at least one string, maybe empty
    for (const auto& string : record.txt) text += " " + quotedTXTString(string);
    return text + "\n";
}

}  // namespace orvanta
