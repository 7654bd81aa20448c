#include "bonjour/BonjourCapture.h"

#include <exception>

namespace orvanta {

BonjourCapture::BonjourCapture(ToolPaths tools) : tools_(std::move(tools)) {
    // The parser calls these synchronously from consume(), which runs on queue_ while the
    // capture is alive, so plain `this` is safe here.
    parser_.onServiceUpdated = [this](const CapturedBonjourService& service) {
        if (onServiceUpdated) onServiceUpdated(service);
    };
    parser_.onLog = [this](const std::string& line) {
        if (onLog) onLog(line);
    };
    parser_.activeProxyHosts = [this]() -> std::set<std::string> {
        return activeProxyHosts ? activeProxyHosts() : std::set<std::string>{};
    };
}

BonjourCapture::~BonjourCapture() {
    std::lock_guard lock(processMutex_);
    if (zoneDumpProcess_) zoneDumpProcess_->detachOutputHandler();
}

void BonjourCapture::start(const std::string& serviceType, const std::string& domain) {
    stop();

    const std::uint64_t generation = generation_.load();
    queue_.async([weak = weak_from_this(), serviceType, domain] {
        if (auto self = weak.lock()) self->parser_.setCurrentService(serviceType, domain);
    });

    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::stream;
    options.standardError = Subprocess::Output::discard;
    // On the process's monitor thread: hand the bytes to the queue untouched, where they are
    // decoded, so a character cut by one read is completed by the next.
    options.onOutput = [weak = weak_from_this(), generation](std::string chunk) {
        if (chunk.empty()) return;  // end of output: the tool is not restarted
        auto self = weak.lock();
        if (!self) return;
        self->queue_.async([weak, generation, chunk = std::move(chunk)] {
            if (auto self = weak.lock()) self->consume(generation, chunk);
        });
    };

    std::unique_ptr<Subprocess> process;
    try {
        // `dns-sd -Z TYPE DOMAIN` runs until it is terminated.
        process = Subprocess::launch(tools_.dnsSd, {"-Z", serviceType, domain}, std::move(options));
    } catch (const std::exception&) {
        return;  // no tool, no sightings
    }
    std::lock_guard lock(processMutex_);
    zoneDumpProcess_ = std::move(process);
}

void BonjourCapture::stop() {
    std::unique_ptr<Subprocess> process;
    {
        std::lock_guard lock(processMutex_);
        process = std::move(zoneDumpProcess_);
        // Inside the lock, so that a start() racing on another thread cannot take the new
        // number before this run's output is marked stale.
        generation_.fetch_add(1);
    }
    if (process) {
        process->detachOutputHandler();
        process->terminate();  // nothing to signal once it has exited by itself
    }
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->parser_.reset();
    });
}

void BonjourCapture::consume(std::uint64_t generation, const std::string& bytes) {
    if (generation != generation_.load()) return;  // read from a run that has since been stopped
    parser_.consumeBytes(bytes);
}

}  // namespace orvanta
