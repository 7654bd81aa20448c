#include "netsupport/AvahiHost.h"

#include "platform/Subprocess.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>

namespace orvanta::test {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

}  // namespace

AvahiHost::AvahiHost(const std::filesystem::path& folder, Options options)
    : folder_(folder), options_(std::move(options)) {
    using std::filesystem::perms;
    std::filesystem::create_directories(folder_ / "services");
    std::filesystem::permissions(
        folder_, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
    std::ofstream(folder_ / "avahi-daemon.conf")
        << "[server]\nhost-name=" << options_.hostName << "\nuse-ipv4=yes\nuse-ipv6=" << (options_.ipv6 ? "yes" : "no")
        << "\nallow-interfaces=" << joined(options_.interfaces) << "\nenable-dbus=" << (options_.withBus ? "yes" : "no")
        << "\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-aaaa-on-ipv4=no\npublish-workstation=no\n";
    if (!options_.serviceFile.empty()) std::ofstream(folder_ / "services/phone.service") << options_.serviceFile;
    // A system bus of the machine's own, with Avahi's policy and room for every client.
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
        << (folder_ / "bus").string()
        << "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
           "    <allow send_type=\"method_call\"/>\n    <allow send_type=\"signal\"/>\n"
           "    <allow send_type=\"method_return\"/>\n    <allow send_type=\"error\"/>\n"
           "    <allow receive_type=\"method_call\"/>\n    <allow receive_type=\"signal\"/>\n"
           "    <allow receive_type=\"method_return\"/>\n    <allow receive_type=\"error\"/>\n"
           "  </policy>\n  <includedir>/usr/share/dbus-1/system.d</includedir>\n</busconfig>\n";
}

AvahiHost::~AvahiHost() {
    daemon_.reset();
    bus_.reset();
}

std::vector<std::string> AvahiHost::command(const std::string& executable,
                                            const std::vector<std::string>& arguments) const {
    std::vector<std::string> line;
    if (!options_.networkNamespace.empty()) line = {"/usr/sbin/ip", "netns", "exec", options_.networkNamespace};
    line.insert(line.end(), {"/usr/bin/env", "DBUS_SYSTEM_BUS_ADDRESS=" + busAddress(), executable});
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

std::string AvahiHost::run(const std::string& executable, const std::vector<std::string>& arguments) const {
    auto line = command(executable, arguments);
    const std::string program = line.front();
    line.erase(line.begin());
    try {
        auto process = Subprocess::launch(program, line, {.standardOutput = Subprocess::Output::collect});
        if (!process->waitUntilExit(std::chrono::seconds(30))) {
            process->terminate();
            return "";
        }
        return process->terminationStatus() == 0 ? process->standardOutput() : "";
    } catch (const std::exception&) {
        return "";
    }
}

std::unique_ptr<WatchedProcess> AvahiHost::watch(const std::string& executable,
                                                 const std::vector<std::string>& arguments) const {
    auto line = command(executable, arguments);
    const std::string program = line.front();
    line.erase(line.begin());
    return std::make_unique<WatchedProcess>(program, line);
}

void AvahiHost::startBus() {
    if (bus_) return;
    bus_ = std::make_unique<WatchedProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--nofork", "--config-file=" + (folder_ / "bus.conf").string(), "--print-address=1"});
    if (!bus_->waitFor("unix:")) throw std::runtime_error("the system bus of " + options_.hostName + " did not start");
}

void AvahiHost::start() {
    if (options_.withBus) startBus();
    // Its own /run for the pid file every daemon of the machine would share, and its own
    // static services; the daemon's log (--debug, on standard error) comes to us.
    const std::string script =
        "mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && chown avahi:avahi /run/avahi-daemon && "
        "mount --bind \"$1\" /etc/avahi/services && shift && exec \"$@\" 2>&1";
    std::vector<std::string> daemon = {"-m",
                                       "/bin/sh",
                                       "-c",
                                       script,
                                       "sh",
                                       (folder_ / "services").string(),
                                       "/usr/sbin/avahi-daemon",
                                       "--debug",
                                       "--no-rlimits",
                                       "-f",
                                       (folder_ / "avahi-daemon.conf").string()};
    // A phone has no bus and no reason to drop root; a machine with a bus runs as Avahi does.
    if (!options_.withBus) daemon.insert(daemon.end(), {"--no-drop-root", "--no-chroot"});
    daemon_ = watch("/usr/bin/unshare", daemon);
    if (!daemon_->waitFor("Server startup complete") ||
        (!options_.serviceFile.empty() && !daemon_->waitFor("successfully established")))
        throw std::runtime_error("avahi-daemon of " + options_.hostName + " did not come up:\n" + daemon_->output());
}

void AvahiHost::replaceServiceFile(const std::string& serviceFile) {
    std::ofstream(folder_ / "services/phone.service") << serviceFile;
    if (daemon_) ::kill(daemon_->pid(), SIGHUP);
}

void AvahiHost::stopDaemon() {
    if (daemon_) daemon_->stop();
}

}  // namespace orvanta::test
