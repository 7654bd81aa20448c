#pragma once

#include "bonjour/CapturedBonjourService.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Reads the output of `dns-sd -Z TYPE DOMAIN` and turns the SRV and TXT records of each
// service instance into sightings. Not thread-safe: BonjourCapture runs it on its queue;
// tests drive it directly. The callbacks are called synchronously from consume().
class ZoneDumpParser {
public:
    struct SRVRecord {
        std::string host;
        std::uint16_t port = 0;
        bool operator==(const SRVRecord&) const = default;
    };
    using TXTRecord = std::map<std::string, std::string>;

    struct Line {
        std::string recordName;
        std::string recordType;
        std::vector<std::string> tokens;
    };

    // Longer lines are dropped: no record comes near it, and an endless line must not
    // grow without bound.
    static constexpr std::size_t maxLineLength = 65536;

    ZoneDumpParser() = default;

    std::function<void(const CapturedBonjourService&)> onServiceUpdated;
    std::function<void(const std::string&)> onLog;
    // Lower-cased Bonjour hosts of the bridges that are pairing or active.
    std::function<std::set<std::string>()> activeProxyHosts;

    const std::string& currentServiceType() const noexcept { return currentServiceType_; }
    const std::string& currentDomain() const noexcept { return currentDomain_; }
    void setCurrentService(std::string serviceType, std::string domain);

    // Forgets the partial line, every record and every logged name (the long-line notice
    // included).
    void reset();

    // Raw bytes as read from the tool's pipe. Decoded as UTF-8; a read that ends inside a
    // multi-byte character keeps that tail for the next read, and a chunk that is not valid
    // UTF-8 otherwise is dropped whole.
    void consumeBytes(std::string_view bytes);
    // Decoded text: buffered and split into lines.
    void consume(std::string_view text);

    static std::optional<Line> parseZoneDumpLine(std::string_view line, std::string_view serviceType);
    static std::optional<SRVRecord> parseSRV(const std::vector<std::string>& tokens);
    static TXTRecord parseTXT(const std::vector<std::string>& tokens);
    static bool looksLikeHostname(const std::string& host);
    static bool hasNamingConflictSuffix(const std::string& host);
    static std::string stripNamingConflictSuffix(const std::string& host);

private:
    void consumeLine(std::string_view line);
    void dropLongLine();
    void emit(const std::string& recordName);
    void logRejection(const std::string& recordName, const std::string& reason);
    void logRecovery(const std::string& recordName, const std::string& recoveredReason);
    bool markLogged(const std::string& recordName);

    std::string pendingBytes_;     // start of a UTF-8 character cut off by the last read
    std::string readBuffer_;       // text after the last complete line, at most maxLineLength bytes
    bool discardingLine_ = false;  // the line being read is too long: skipped up to its end
    bool loggedLongLine_ = false;
    std::map<std::string, SRVRecord> srvByRecordName_;
    std::map<std::string, TXTRecord> txtByRecordName_;
    std::string currentServiceType_ = "_remotepairing._tcp";
    std::string currentDomain_ = "local";
    std::set<std::string> loggedRejections_;
};

}  // namespace orvanta
