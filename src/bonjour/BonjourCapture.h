#pragma once

#include "bonjour/CapturedBonjourService.h"
#include "bonjour/ZoneDumpParser.h"
#include "platform/SerialQueue.h"
#include "platform/Subprocess.h"
#include "platform/ToolPaths.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace orvanta {

// Captures the services of one type that phones advertise on the local network, from the
// zone dump of `dns-sd -Z`. Reports additions and refreshes only, never removals.
// Create with std::make_shared. start() and stop() are called from the main thread; the
// parse state and all three callbacks live on the capture's own queue.
class BonjourCapture : public std::enable_shared_from_this<BonjourCapture> {
public:
    explicit BonjourCapture(ToolPaths tools = {});
    // Leaves a running zone dump alone: only stop() or the next start() ends it.
    ~BonjourCapture();

    BonjourCapture(const BonjourCapture&) = delete;
    BonjourCapture& operator=(const BonjourCapture&) = delete;

    // Stops any running zone dump and starts a new one. A tool that cannot be started is
    // silent: nothing is found, nothing is retried.
    void start(const std::string& serviceType, const std::string& domain);
    // Terminates the zone dump and forgets every record, logged name and partial line.
    void stop();

    // Set right after construction; called on the capture's queue.
    std::function<void(const CapturedBonjourService&)> onServiceUpdated;
    std::function<void(const std::string&)> onLog;
    // Lower-cased Bonjour hosts of the bridges that are pairing or active. Called on the
    // capture's queue, so it must answer without waiting for the main thread.
    std::function<std::set<std::string>()> activeProxyHosts;

private:
    void consume(std::uint64_t generation, const std::string& bytes);

    const ToolPaths tools_;
    SerialQueue queue_{"com.local.rilo.Orvanta.bonjour-capture"};

    std::mutex processMutex_;
    std::unique_ptr<Subprocess> zoneDumpProcess_;
    // Bumped by every stop(): output read from an earlier run carries an older number and
    // is dropped on the queue, so it never mixes into the records of the new run.
    std::atomic<std::uint64_t> generation_{0};

    ZoneDumpParser parser_;  // touched only on queue_
};

}  // namespace orvanta
