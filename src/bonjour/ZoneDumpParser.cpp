#include "bonjour/ZoneDumpParser.h"

#include "platform/UnicodeCase.h"
#include "platform/Utf8.h"

#include <arpa/inet.h>
#include <re2/re2.h>

#include <algorithm>

namespace orvanta {

namespace {

std::string asciiLowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return text;
}

// "-2", "-9", "-23" at the very end: the suffix the responder appends after a naming
// conflict. "-1", "-10" and "-15" are ordinary names.
const RE2& namingConflictPattern() {
    static const RE2 pattern("-[2-9][0-9]*$");
    return pattern;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

void ZoneDumpParser::setCurrentService(std::string serviceType, std::string domain) {
    currentServiceType_ = std::move(serviceType);
    currentDomain_ = std::move(domain);
}

void ZoneDumpParser::reset() {
    pendingBytes_.clear();
    readBuffer_.clear();
    discardingLine_ = false;
    loggedLongLine_ = false;
    srvByRecordName_.clear();
    txtByRecordName_.clear();
    loggedRejections_.clear();
}

void ZoneDumpParser::consumeBytes(std::string_view bytes) {
    std::string chunk = std::move(pendingBytes_);
    pendingBytes_.clear();
    chunk.append(bytes);
    const Utf8::Scan scan = Utf8::scan(chunk);
    if (!scan.valid) return;  // not UTF-8: dropped whole, a cut-off character with it
    const std::size_t completeLength = chunk.size() - scan.tailLength;
    pendingBytes_ = chunk.substr(completeLength);
    chunk.resize(completeLength);
    consume(chunk);
}

void ZoneDumpParser::consume(std::string_view text) {
    // Only the new text is searched for line ends: the unfinished line in readBuffer_ is
    // known to hold none, however many chunks it took.
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const bool complete = newline != std::string_view::npos;
        const std::string_view piece = complete ? text.substr(0, newline) : text;
        if (discardingLine_) {
            // The rest of a line already found too long.
        } else if (piece.size() > maxLineLength - readBuffer_.size()) {
            dropLongLine();
        } else if (!complete) {
            readBuffer_.append(piece);
        } else if (readBuffer_.empty()) {
            consumeLine(piece);
        } else {
            readBuffer_.append(piece);
            consumeLine(readBuffer_);
            readBuffer_.clear();
        }
        if (!complete) return;
        discardingLine_ = false;
        text.remove_prefix(newline + 1);
    }
}

void ZoneDumpParser::dropLongLine() {
    readBuffer_.clear();
    readBuffer_.shrink_to_fit();
    discardingLine_ = true;
    if (loggedLongLine_) return;
    loggedLongLine_ = true;
    if (onLog) onLog("Bonjour: ignoring a zone-dump line longer than " + std::to_string(maxLineLength) + " bytes.");
}

void ZoneDumpParser::consumeLine(std::string_view text) {
    const auto line = parseZoneDumpLine(text, currentServiceType_);
    if (!line) return;
    if (line->recordType == "SRV") {
        auto srv = parseSRV(line->tokens);
        if (!srv) return;
        srvByRecordName_[line->recordName] = std::move(*srv);
        emit(line->recordName);
    } else if (line->recordType == "TXT") {
        txtByRecordName_[line->recordName] = parseTXT(line->tokens);
        emit(line->recordName);
    }
}

// A record line, as dns-sd -Z prints it (name in a 47-character column):
// 9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp SRV     0 0 49152 Janes-iPhone.local. ; Replace with unicast FQDN of target host
std::optional<ZoneDumpParser::Line> ZoneDumpParser::parseZoneDumpLine(std::string_view line,
                                                                      std::string_view serviceType) {
    Line result;
    std::size_t position = 0;
    while (position < line.size()) {
        const std::size_t space = std::min(line.find(' ', position), line.size());
        if (space > position) result.tokens.emplace_back(line.substr(position, space - position));
        position = space + 1;
    }
    if (result.tokens.size() < 2) return std::nullopt;
    const std::string suffix = "." + std::string(serviceType);
    const std::string& first = result.tokens[0];
    if (!first.ends_with(suffix)) return std::nullopt;
    result.recordName = first.substr(0, first.size() - suffix.size());
    result.recordType = result.tokens[1];
    return result;
}

std::optional<ZoneDumpParser::SRVRecord> ZoneDumpParser::parseSRV(const std::vector<std::string>& tokens) {
    // NAME SRV priority weight port host [; comment]
    if (tokens.size() < 6) return std::nullopt;
    const auto port = parsePort(tokens[4]);
    if (!port) return std::nullopt;
    std::string host = tokens[5];
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return std::nullopt;
    return SRVRecord{std::move(host), *port};
}

// A TXT line; each string quoted, with \" and \\ escaped by the tool, "" for an empty record:
// 9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp TXT     "identifier=9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61" "authTag=q0G4+vOa1w==" "ver=23"
ZoneDumpParser::TXTRecord ZoneDumpParser::parseTXT(const std::vector<std::string>& tokens) {
    TXTRecord record;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        std::string_view text = tokens[i];
        if (!text.empty() && text.front() == '"') text.remove_prefix(1);
        if (!text.empty() && text.back() == '"') text.remove_suffix(1);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        record[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    return record;
}

bool ZoneDumpParser::looksLikeHostname(const std::string& host) {
    if (host.find('%') != std::string::npos) return false;
    unsigned char address[16];
    if (::inet_pton(AF_INET, host.c_str(), address) == 1) return false;
    if (::inet_pton(AF_INET6, host.c_str(), address) == 1) return false;
    return true;
}

bool ZoneDumpParser::hasNamingConflictSuffix(const std::string& host) {
    std::string name = asciiLowercased(host);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.ends_with(".local")) name.resize(name.size() - 6);
    return RE2::PartialMatch(name, namingConflictPattern());
}

std::string ZoneDumpParser::stripNamingConflictSuffix(const std::string& host) {
    std::string rest = host;
    const bool hadTrailingDot = !rest.empty() && rest.back() == '.';
    if (hadTrailingDot) rest.pop_back();
    const bool hadLocal = asciiLowercased(rest).ends_with(".local");
    if (hadLocal) rest.resize(rest.size() - 6);
    re2::StringPiece match;
    if (!namingConflictPattern().Match(rest, 0, rest.size(), RE2::UNANCHORED, &match, 1)) return host;
    rest.resize(static_cast<std::size_t>(match.data() - rest.data()));
    if (hadLocal) rest += ".local";
    if (hadTrailingDot) rest += ".";
    return rest;
}

void ZoneDumpParser::emit(const std::string& recordName) {
    const auto srv = srvByRecordName_.find(recordName);
    if (srv == srvByRecordName_.end()) return;  // TXT is kept until the SRV arrives
    const std::string& srvHost = srv->second.host;
    if (!looksLikeHostname(srvHost)) return;
    if (recordName.find('\\') != std::string::npos) {
        logRejection(recordName, "instance name lost a naming conflict and was auto-renamed");
        return;
    }

    std::string host = srvHost;
    if (hasNamingConflictSuffix(srvHost)) {
        std::string shortened = stripNamingConflictSuffix(srvHost);
        // Lower-cased as the coordinator lower-cases its set: the full Unicode mapping.
        if (activeProxyHosts && activeProxyHosts().count(UnicodeCase::lowercased(shortened))) {
            logRejection(recordName, "host \"" + srvHost +
                                         "\" matches this Mac's own active proxy registration for \"" + shortened +
                                         "\" — self-loop, not a real device");
            return;
        }
        logRecovery(recordName, "host \"" + srvHost + "\" lost a naming conflict — recovered as \"" + shortened + "\"");
        host = std::move(shortened);
    }

    CapturedBonjourService service;
    service.name = recordName;
    service.serviceType = currentServiceType_;
    service.domain = currentDomain_;
    service.host = std::move(host);
    service.port = srv->second.port;
    if (const auto txt = txtByRecordName_.find(recordName); txt != txtByRecordName_.end()) service.txt = txt->second;
    service.lastSeen = std::chrono::system_clock::now();
    if (onServiceUpdated) onServiceUpdated(service);
}

bool ZoneDumpParser::markLogged(const std::string& recordName) { return loggedRejections_.insert(recordName).second; }

void ZoneDumpParser::logRejection(const std::string& recordName, const std::string& reason) {
    if (!markLogged(recordName) || !onLog) return;
    onLog("Bonjour: ignoring " + currentServiceType_ + " record " + recordName + " — " + reason + ".");
}

void ZoneDumpParser::logRecovery(const std::string& recordName, const std::string& recoveredReason) {
    if (!markLogged(recordName) || !onLog) return;
    onLog("Bonjour: " + currentServiceType_ + " record " + recordName + " — " + recoveredReason + ".");
}

}  // namespace orvanta
