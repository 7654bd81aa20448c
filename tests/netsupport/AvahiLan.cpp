#include "netsupport/AvahiLan.h"

#include "netsupport/MdnsTXTQuery.h"
#include "netsupport/PrivateNetwork.h"

#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace orvanta::test {

namespace {

constexpr const char* kIp = "/usr/sbin/ip";

void ip(const std::vector<std::string>& arguments) {
    if (run(kIp, arguments) == 0) return;
    std::string command = kIp;
    for (const auto& argument : arguments) command += " " + argument;
    throw std::runtime_error("failed: " + command);
}

std::string serviceFile(const AvahiLan::PhoneService& phone) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" standalone='no'?>\n<!DOCTYPE service-group SYSTEM \"avahi-service.dtd\">\n"
        << "<service-group>\n  <name>" << phone.instanceName << "</name>\n  <service>\n    <type>"
        << AvahiLan::serviceType << "</type>\n    <port>" << phone.port << "</port>\n";
    for (const auto& string : phone.txt) xml << "    <txt-record>" << string << "</txt-record>\n";
    xml << "  </service>\n</service-group>\n";
    return xml.str();
}

// Fields of one line of avahi-browse -p, split at the semicolons (the last field, the TXT
// strings, keeps its own).
std::vector<std::string> fields(const std::string& line, std::size_t count) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (result.size() + 1 < count) {
        const auto semicolon = line.find(';', start);
        if (semicolon == std::string::npos) break;
        result.push_back(line.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    result.push_back(line.substr(start));
    return result;
}

std::vector<std::string> quotedStrings(const std::string& text) {
    std::vector<std::string> strings;
    std::size_t position = 0;
    while ((position = text.find('"', position)) != std::string::npos) {
        std::size_t end = position + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        strings.push_back(text.substr(position + 1, end - position - 1));
        position = end + 1;
    }
    return strings;
}

}  // namespace

AvahiLan::AvahiLan() : AvahiLan(PhoneService{}) {}

AvahiLan::AvahiLan(PhoneService phone) : phoneService_(std::move(phone)) {
    // The daemons drop to the avahi user, which must reach their buses in here.
    using std::filesystem::perms;
    std::filesystem::permissions(folder_.path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                     perms::others_read | perms::others_exec);
    // Named namespaces are seen by every test: the process id keeps ours apart.
    for (const char* role : {"ph", "ob", "fa"}) {
        ip({"netns", "add", name(role)});
        namespaces_.push_back(name(role));
        ip({"-n", name(role), "link", "set", "lo", "up"});
    }
    ip({"link", "add", "br0", "type", "bridge", "mcast_snooping", "0"});
    ip({"link", "set", "br0", "up"});
    // The computer's en0 and the phone's and observer's, each a veth whose other end is a
    // port of the bridge.
    ip({"link", "add", "en0", "type", "veth", "peer", "name", "lan-computer"});
    ip({"link", "add", "lan-phone", "type", "veth", "peer", "name", "en0", "netns", name("ph")});
    ip({"link", "add", "lan-observer", "type", "veth", "peer", "name", "en0", "netns", name("ob")});
    for (const char* port : {"lan-computer", "lan-phone", "lan-observer"}) {
        ip({"link", "set", port, "master", "br0"});
        ip({"link", "set", port, "up"});
    }
    ip({"addr", "add", std::string(computerAddress) + "/24", "dev", "en0"});
    ip({"link", "set", "en0", "up"});
    for (const auto& [role, address] : {std::pair{"ph", phoneAddress}, std::pair{"ob", observerAddress}}) {
        ip({"-n", name(role), "addr", "add", std::string(address) + "/24", "dev", "en0"});
        ip({"-n", name(role), "link", "set", "en0", "up"});
    }
    // The second link: the computer's far0 to the far machine's en0.
    ip({"link", "add", "far0", "type", "veth", "peer", "name", "en0", "netns", name("fa")});
    ip({"addr", "add", std::string(computerFarAddress) + "/24", "dev", "far0"});
    ip({"link", "set", "far0", "up"});
    ip({"-n", name("fa"), "addr", "add", std::string(farAddress) + "/24", "dev", "en0"});
    ip({"-n", name("fa"), "link", "set", "en0", "up"});
    if (!waitUntilRunning("en0", true) || !waitUntilRunning("far0", true))
        throw std::runtime_error("the computer's links never became RUNNING");

    phone_ = std::make_unique<AvahiHost>(
        folder_ / "phone",
        AvahiHost::Options{name("ph"), phoneService_.hostName, {"en0"}, false, serviceFile(phoneService_), true});
    computer_ = std::make_unique<AvahiHost>(folder_ / "computer",
                                            AvahiHost::Options{"", "computer", {"en0", "far0"}, true, "", true});
    observer_ = std::make_unique<AvahiHost>(folder_ / "observer",
                                            AvahiHost::Options{name("ob"), "observer", {"en0"}, true, ""});
    far_ = std::make_unique<AvahiHost>(folder_ / "far", AvahiHost::Options{name("fa"), "far", {"en0"}, true, ""});
}

AvahiLan::~AvahiLan() {
    far_.reset();
    observer_.reset();
    computer_.reset();
    phone_.reset();
    for (const auto& space : namespaces_) run(kIp, {"netns", "del", space});
    run(kIp, {"link", "del", "br0"});
    run(kIp, {"link", "del", "far0"});
}

std::string AvahiLan::name(const std::string& role) const { return "orv" + std::to_string(::getpid()) + role; }

void AvahiLan::changePhoneTXT(std::vector<std::string> txt) {
    phoneService_.txt = std::move(txt);
    phone_->replaceServiceFile(serviceFile(phoneService_));
}

void AvahiLan::startComputerBus() {
    computer_->startBus();
    environment_.set("DBUS_SYSTEM_BUS_ADDRESS", computer_->busAddress());
}

void AvahiLan::startComputer() {
    startComputerBus();
    computer_->start();
}

std::unique_ptr<WatchedProcess> AvahiLan::browse(AvahiHost& machine) const {
    return machine.watch("/usr/bin/avahi-browse", {"--parsable", "--resolve", "--no-db-lookup", serviceType});
}

std::vector<AvahiLan::Resolved> AvahiLan::resolved(const std::string& browseOutput, const std::string& instanceName) {
    std::vector<Resolved> found;
    std::istringstream lines(browseOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto parts = fields(line, 10);
        if (parts.size() < 6 || parts[3] != instanceName) continue;
        if (parts[0] == "-") found.clear();
        if (parts[0] != "=" || parts.size() < 10) continue;
        Resolved service{parts[3], parts[6], parts[7], static_cast<std::uint16_t>(std::stoi(parts[8])),
                         quotedStrings(parts[9])};
        found.push_back(std::move(service));
    }
    return found;
}

bool AvahiLan::gone(const std::string& browseOutput, const std::string& instanceName) {
    std::istringstream lines(browseOutput);
    bool present = false;
    for (std::string line; std::getline(lines, line);) {
        const auto parts = fields(line, 10);
        if (parts.size() < 6 || parts[3] != instanceName) continue;
        present = parts[0] != "-";
    }
    return !present;
}

std::optional<std::vector<std::string>> AvahiLan::txtOnTheWire(const std::string& responderIP,
                                                               const std::string& instanceName) const {
    // A responder busy announcing may miss one: ask again for a moment.
    std::optional<std::vector<std::string>> txt;
    eventually(
        [&] {
            return (txt = queryTXT(name("ob"), responderIP, {instanceName, "_remotepairing", "_tcp", "local"}))
                .has_value();
        },
        std::chrono::seconds(3));
    return txt;
}

std::string AvahiLan::tcpRoundTrip(const AvahiHost& machine, const std::string& ip, std::uint16_t port,
                                   const std::string& text) {
    return machine.run("/usr/bin/timeout", {"5", "/bin/bash", "-c",
                                            "exec 3<>\"/dev/tcp/$0/$1\" && printf %s \"$2\" >&3 && head -c ${#2} <&3",
                                            ip, std::to_string(port), text});
}

}  // namespace orvanta::test
