#include "dnssd/CommandLine.h"

#include "platform/Subprocess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>

using namespace orvanta;

namespace {

const std::string kLongString(256, 'a');

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* told;  // part of the one line on standard error
};

void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> registration(std::size_t position, const std::string& value) {
    std::vector<std::string> arguments{
        "-i",         "lo",    "-P", "Test iPhone", "_remotepairing._tcp", "local", "55000", "Test-iPhone.local.",
        "192.0.2.10", "ver=23"};
    arguments[position] = value;
    return arguments;
}

class BadArgumentsTest : public ::testing::TestWithParam<BadArguments> {};

// The real program, before it ever asks for avahi-daemon: one line, exit 2.
TEST_P(BadArgumentsTest, TellsOneLineAndExitsWith2) {
    auto program = Subprocess::launch(
        ORVANTA_DNS_SD_PROGRAM, GetParam().arguments,
        {.standardOutput = Subprocess::Output::collect, .standardError = Subprocess::Output::collect});
    ASSERT_TRUE(program->waitUntilExit(std::chrono::seconds(20)));
    EXPECT_FALSE(program->terminatedBySignal());
    EXPECT_EQ(program->terminationStatus(), 2);
    const std::string told = program->standardError();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(told.back(), '\n');
    EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
    EXPECT_EQ(program->standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadArgumentsTest,
    ::testing::Values(
        BadArguments{"nothing", {}, "usage: orvanta-dns-sd -Z TYPE DOMAIN"},
        BadArguments{"another mode", {"-B", "_remotepairing._tcp", "local"}, "usage:"},
        BadArguments{"zone dump without a domain", {"-Z", "_remotepairing._tcp"}, "usage:"},
        BadArguments{"zone dump of no service type", {"-Z", "remotepairing", "local"}, "not a service type"},
        BadArguments{"registration without -P", registration(2, "-R"), "usage:"},
        BadArguments{"registration cut short", {"-i", "lo", "-P", "x", "_a._tcp", "local", "1", "h"}, "usage:"},
        BadArguments{"port above 65535", registration(6, "65536"), "port out of range"},
        BadArguments{"port 0", registration(6, "0"), "port out of range"},
        BadArguments{"port not a number", registration(6, "+80"), "port out of range"},
        BadArguments{"an IPv6 address", registration(8, "2001:db8::1"), "not an IPv4 address"},
        BadArguments{"a host name for the address", registration(8, "computer.local"), "not an IPv4 address"},
        BadArguments{"a TXT string of 256 bytes", registration(9, kLongString), "longer than 255 bytes"},
        BadArguments{"an empty instance name", registration(3, ""), "not a service instance name"},
        BadArguments{"an interface that is not there", registration(1, "nosuch0"), "no such interface"}));

TEST(CommandLineTest, ReadsARegistrationWithItsTXTStringsInArgumentOrder) {
    auto arguments = registration(9, "identifier=9B6C");
    arguments.push_back("authTag=a=b");
    arguments.push_back("ver=23");
    arguments.push_back(std::string(255, 'x'));
    const auto result = CommandLine::parse(arguments);
    const auto* request = std::get_if<CommandLine::ProxyRegistration>(&result);
    ASSERT_NE(request, nullptr) << std::get<CommandLine::UsageError>(result).message;
    EXPECT_EQ(request->interfaceName, "lo");
    EXPECT_NE(request->interfaceIndex, 0u);
    EXPECT_EQ(request->instanceName, "Test iPhone");
    EXPECT_EQ(request->serviceType, "_remotepairing._tcp");
    EXPECT_EQ(request->domain, "local");
    EXPECT_EQ(request->port, 55000);
    EXPECT_EQ(request->host, "Test-iPhone.local");
    EXPECT_EQ(request->address.s_addr, ::inet_addr("192.0.2.10"));
    EXPECT_EQ(request->txt,
              (std::vector<std::string>{"identifier=9B6C", "authTag=a=b", "ver=23", std::string(255, 'x')}));

    const auto dump = CommandLine::parse({"-Z", "_remotepairing._tcp", "local"});
    ASSERT_TRUE(std::holds_alternative<CommandLine::ZoneDump>(dump));
    EXPECT_EQ(std::get<CommandLine::ZoneDump>(dump).serviceType, "_remotepairing._tcp");
}

}  // namespace
