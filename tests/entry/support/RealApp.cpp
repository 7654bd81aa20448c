#include "entry/support/RealApp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orvanta::test {

VirtualDisplay::VirtualDisplay() {
    // Each test lives in a network namespace of its own, where X's abstract sockets are
    // private but its lock and keymap files in /tmp are not: left to pick a number itself,
    // Xvfb here can take one a server in another namespace already runs on, and the two
    // then trip over each other's files. So the number is ours to choose, and a server that
    // finds its display taken (by the lock file, which every namespace sees) ends at once
    // and the next number is tried.
    for (int attempt = 0; attempt < 64 && name_.empty(); ++attempt) {
        const int number = 100 + static_cast<int>((::getpid() * 13 + attempt * 7) % 900);
        auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
        auto output = std::make_shared<std::string>();
        auto ended = std::make_shared<bool>(false);
        Subprocess::Options options;
        options.standardOutput = Subprocess::Output::stream;
        options.onOutput = [state, output, ended](std::string chunk) {
            std::lock_guard lock(state->first);
            if (chunk.empty()) *ended = true;
            *output += chunk;
            state->second.notify_all();
        };
        // Xvfb writes the display's number to descriptor 1 once it accepts clients.
        auto server = Subprocess::launch(
            "/usr/bin/Xvfb",
            {":" + std::to_string(number), "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
            std::move(options));
        std::unique_lock lock(state->first);
        state->second.wait_for(lock, std::chrono::seconds(30),
                               [&] { return *ended || output->find('\n') != std::string::npos; });
        if (output->find('\n') != std::string::npos) {
            name_ = ":" + std::to_string(number);
            server_ = std::move(server);
        } else {
            lock.unlock();
            server->terminate();
            server->waitUntilExit(std::chrono::seconds(10));
        }
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (!server_) return;
    server_->terminate();
    server_->waitUntilExit(std::chrono::seconds(10));
}

RealAppHome::RealAppHome() {
    for (const auto& folder : {runtimeFolder(), dataFolder(), root_ / "config", root_ / "cache", standIns()})
        std::filesystem::create_directories(folder);
    std::filesystem::permissions(runtimeFolder(), std::filesystem::perms::owner_all);
    // Nothing else runs for ps to see: the start-up clean-up must not touch other tests.
    std::ofstream(root_ / "ps-listing.txt") << "    1 /sbin/init\n";
    addStandIn("ps", "ps-listing");
}

RealAppHome::~RealAppHome() { endLeftovers(); }

// Found by the ps listing's path, which only this home's children carry.
std::vector<pid_t> RealAppHome::children() const {
    const std::string marker = "ORVANTA_PS_LISTING=" + (root_ / "ps-listing.txt").string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0')) {
            if (variable != marker) continue;
            found.push_back(pid);
            break;
        }
    }
    return found;
}

// The stand-ins and registrations that the app left behind.
void RealAppHome::endLeftovers() const {
    for (const pid_t pid : children()) ::kill(pid, SIGTERM);
}

std::vector<pid_t> RealAppHome::proxyRegistrations() const {
    const std::string program = (std::filesystem::path(ORVANTA_EXECUTABLE).parent_path() / "orvanta-dns-sd").string();
    std::vector<pid_t> found;
    for (const pid_t pid : children()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
        if (arguments.size() > 3 && arguments[0] == program && arguments[3] == "-P") found.push_back(pid);
    }
    return found;
}

void RealAppHome::apply(const VirtualDisplay& display) {
    environment_.set("DISPLAY", display.name());
    environment_.unset("QT_QPA_PLATFORM");
    environment_.unset("WAYLAND_DISPLAY");
    environment_.set("XDG_RUNTIME_DIR", runtimeFolder());
    environment_.set("XDG_DATA_HOME", dataFolder());
    environment_.set("XDG_CONFIG_HOME", root_ / "config");
    environment_.set("XDG_CACHE_HOME", root_ / "cache");
    environment_.set("ORVANTA_PS_LISTING", root_ / "ps-listing.txt");
}

void RealAppHome::addStandIn(const std::string& name, const std::string& tool) const {
    // A script of its own rather than a link, so that a stand-in that finds its siblings by
    // its own path still finds them in tests/tools.
    const auto path = standIns() / name;
    std::ofstream(path) << "#!/bin/sh\nexec '" << toolPath(tool) << "' \"$@\"\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
}

std::unique_ptr<Subprocess> RealAppHome::start() const {
    Subprocess::Options options;
    options.standardError = Subprocess::Output::collect;
    return Subprocess::launch(toolPath("with-stand-ins"), {standIns().string(), ORVANTA_EXECUTABLE},
                              std::move(options));
}

bool acceptsConnections(const std::filesystem::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace orvanta::test
