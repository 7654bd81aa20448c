#pragma once

#include "platform/Subprocess.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// An X server of our own (Xvfb on a display number no other server holds), ended with the
// object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", empty when Xvfb did not start.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Subprocess> server_;
    std::string name_;
};

// The folders the real binary reads and writes, private to one test, and the stand-ins it
// finds at the tools' real paths (see tests/tools/with-stand-ins).
class RealAppHome {
public:
    RealAppHome();
    // Ends what the app left running (its registrations and log streams outlive it).
    ~RealAppHome();
    RealAppHome(const RealAppHome&) = delete;
    RealAppHome& operator=(const RealAppHome&) = delete;

    // Points this process's environment (and so every child's) at the folders and display,
    // until the home goes.
    void apply(const VirtualDisplay& display);

    std::filesystem::path runtimeFolder() const { return root_ / "runtime"; }
    std::filesystem::path dataFolder() const { return root_ / "data"; }
    std::filesystem::path standIns() const { return root_ / "stand-ins"; }
    std::filesystem::path socketPath() const { return runtimeFolder() / "app.orvanta.Orvanta"; }
    std::filesystem::path path(const std::string& name) const { return root_ / name; }

    // Lays a stand-in from tests/tools over /usr/bin/NAME.
    void addStandIn(const std::string& name, const std::string& tool) const;

    // Starts the real orvanta among the stand-ins; its output goes to the test's log.
    std::unique_ptr<Subprocess> start() const;

    // The app's proxy registrations (its orvanta-dns-sd -P) still running, the ones its
    // earlier runs left behind included.
    std::vector<pid_t> proxyRegistrations() const;

private:
    // Every process but ourselves started with this home's environment.
    std::vector<pid_t> children() const;
    void endLeftovers() const;

    ScopedEnvironment environment_;
    TemporaryDirectory root_;
};

// Whether a local socket at the path accepts a connection.
bool acceptsConnections(const std::filesystem::path& socketPath);

}  // namespace orvanta::test
