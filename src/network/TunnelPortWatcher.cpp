#include "network/TunnelPortWatcher.h"

#include "platform/Subprocess.h"
#include "platform/Utf8.h"

#include <re2/re2.h>

#include <charconv>
#include <vector>

namespace orvanta {

namespace {

constexpr const char* kQueueLabel = "com.local.rilo.Orvanta.tunnel-port-watcher";
constexpr const char* kPredicate = R"(process == "remotepairingd" AND eventMessage CONTAINS "Got tunnel endpoint")";

}  // namespace

TunnelPortWatcher::TunnelPortWatcher(ToolPaths tools) : tools_(std::move(tools)), queue_(kQueueLabel) {}

TunnelPortWatcher::~TunnelPortWatcher() { stop(); }

void TunnelPortWatcher::start() {
    stop();
    std::uint64_t generation;
    {
        std::lock_guard lock(bufferMutex_);
        generation = ++generation_;
    }

    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::stream;
    // Runs on the process's reader thread: only hands the bytes to the queue.
    options.onOutput = [weak = weak_from_this(), queue = queue_, generation](std::string chunk) {
        if (chunk.empty()) return;  // the stream has ended; nothing restarts it
        if (weak.expired()) return;
        queue.async([weak, generation, chunk = std::move(chunk)]() mutable {
            if (auto watcher = weak.lock()) watcher->consume(generation, std::move(chunk));
        });
    };
    try {
        process_ = Subprocess::launch(tools_.log, {"stream", "--style", "compact", "--predicate", kPredicate},
                                      std::move(options));
    } catch (const std::exception&) {
        // Silent by design: the bridge then runs without discovered ports.
    }
}

void TunnelPortWatcher::stop() {
    if (process_) {
        process_->detachOutputHandler();
        process_->terminate();  // no wait: its reader thread reaps it
        process_.reset();
    }
    std::lock_guard lock(bufferMutex_);
    ++generation_;
    readBuffer_.clear();
    pendingBytes_.clear();
}

void TunnelPortWatcher::consume(std::uint64_t generation, std::string bytes) {
    std::vector<std::uint16_t> ports;
    {
        std::lock_guard lock(bufferMutex_);
        if (generation != generation_) return;  // a read of a stream that was stopped since

        // A read may end inside a multi-byte character: keep its start for the next read.
        // It is kept even when the rest of the read is dropped as not UTF-8.
        bytes.insert(0, pendingBytes_);
        const Utf8::Scan scan = Utf8::scan(bytes);
        const std::size_t tailStart = bytes.size() - scan.tailLength;
        pendingBytes_.assign(bytes, tailStart, std::string::npos);
        bytes.resize(tailStart);
        if (!scan.valid) return;

        readBuffer_ += bytes;
        std::size_t lineStart = 0;
        for (std::size_t newline; (newline = readBuffer_.find('\n', lineStart)) != std::string::npos;
             lineStart = newline + 1) {
            if (const auto port = portInLine(std::string_view(readBuffer_).substr(lineStart, newline - lineStart)))
                ports.push_back(*port);
        }
        readBuffer_.erase(0, lineStart);
    }
    for (const std::uint16_t port : ports) {
        {
            std::lock_guard lock(bufferMutex_);
            if (generation != generation_) return;  // stopped while we were calling out
        }
        onPort(port);
    }
}

std::optional<std::uint16_t> TunnelPortWatcher::portInLine(std::string_view line) {
    // The compact style prints one message per line, e.g.
    //   2025-03-14 09:26:53.402 Df remotepairingd[412:2f1c] Got tunnel endpoint: '[fd7a:115c::4]:58000'
    // The address part excludes only the quote, so for IPv6 the port follows the last colon.
    static const RE2 endpoint(R"(Got tunnel endpoint: '[^']*:(\d+)')");
    re2::StringPiece digits;
    if (!RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), endpoint, &digits)) return std::nullopt;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Port 0 names no tunnel (binding it would open a random port).
    if (port == 0) return std::nullopt;
    return port;
}

}  // namespace orvanta
