#include "meshvpn/netbird/NetbirdClient.h"

#include "meshvpn/MeshVPNProviderError.h"
#include "meshvpn/StatusDocumentError.h"
#include "meshvpn/netbird/NetbirdAdapter.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvanta {
namespace {

using test::fixturePath;
using test::readFile;
using test::ScopedEnvironment;
using test::TemporaryDirectory;
using test::toolPath;

TEST(NetbirdStatus, ReadsARealDocumentInOrderIgnoringWhatItDoesNotNeed) {
    // Unknown keys, nulls, a 65-bit integer in an ignored field, addresses with "/32".
    EXPECT_EQ(NetbirdClient::devicesFromStatus(readFile(fixturePath("meshvpn/netbird-status.json"))),
              (std::vector<MeshVPNDevice>{
                  {"phone", {"100.92.14.7"}, true},
                  {"100.92.200.3/32", {"100.92.200.3"}, false},
                  {"build-box", {"100.92.31.9"}, false},
              }));
    // A daemon with no peers prints "details": null.
    EXPECT_TRUE(
        NetbirdClient::devicesFromStatus(readFile(fixturePath("meshvpn/netbird-status-no-peers.json"))).empty());
}

TEST(NetbirdStatus, MapsEachPeer) {
    struct Case {
        const char* peer;
        MeshVPNDevice expected;
    };
    const Case cases[] = {
        {R"({"fqdn":"phone.netbird.cloud","netbirdIp":"100.92.1.2","status":"Connected"})",
         {"phone", {"100.92.1.2"}, true}},
        {R"({"netbirdIp":"100.92.1.2/32","status":"connected"})", {"100.92.1.2/32", {"100.92.1.2"}, true}},
        {R"({"fqdn":"...","netbirdIp":"100.92.1.2/16","status":"CONNECTED"})", {"100.92.1.2/16", {"100.92.1.2"}, true}},
        {R"({"fqdn":null,"netbirdIp":null,"status":null})", {"unknown", {}, false}},
        {R"({})", {"unknown", {}, false}},
        {R"({"fqdn":"phone.","status":"Connecting"})", {"phone", {}, false}},
        {R"({"fqdn":"phone","netbirdIp":"/","status":"Idle"})", {"phone", {}, false}},
        {R"({"fqdn":"phone","netbirdIp":"fd00::5/128","status":"Disconnected"})", {"phone", {"fd00::5"}, false}},
    };
    for (const auto& c : cases) {
        const auto devices = NetbirdClient::devicesFromStatus(std::string(R"({"peers":{"details":[)") + c.peer + "]}}");
        ASSERT_EQ(devices.size(), 1u) << c.peer;
        EXPECT_EQ(devices[0], c.expected) << c.peer;
    }
}

TEST(NetbirdStatus, KeepsOfflinePeersAndDuplicates) {
    const auto devices = NetbirdClient::devicesFromStatus(
        R"({"peers":{"details":[{"fqdn":"a.x","status":"Idle"},{"fqdn":"a.x","status":"Idle"}]}})");
    EXPECT_EQ(devices, (std::vector<MeshVPNDevice>(2, MeshVPNDevice{"a", {}, false})));
}

TEST(NetbirdStatus, DocumentsWithoutPeersGiveAnEmptyList) {
    for (const char* document : {R"({})", R"({"peers":null})", R"({"peers":{"total":0}})",
                                 R"({"peers":{"details":null}})", R"({"peers":{"details":[]}})"})
        EXPECT_TRUE(NetbirdClient::devicesFromStatus(document).empty()) << document;
}

TEST(NetbirdStatus, MalformedDocumentsFailToDecode) {
    for (const char* document : {
             "", "Daemon status: NeedsLogin", R"("peers")", R"({"peers":[]})", R"({"peers":{"details":{}}})",
             R"({"peers":{"details":[{"fqdn":7}]}})", R"({"peers":{"details":[{"netbirdIp":["100.92.1.2"]}]}})",
             R"({"peers":{"details":[{"status":true}]}})", R"({"peers":{"details":[null]}})",
             R"({"peers":{"total":1e400,"details":[]}})",  // a number out of every range
         }) {
        EXPECT_THROW(NetbirdClient::devicesFromStatus(document), StatusDocumentError) << document;
    }
    // Valid, but nested past the bound every tool document is held to (the document is 65 deep).
    EXPECT_THROW(NetbirdClient::devicesFromStatus(R"({"peers":{"details":[]},"extra":)" + std::string(64, '[') +
                                                  std::string(64, ']') + "}"),
                 StatusDocumentError);
}

class NetbirdClientRunTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    ScopedEnvironment environment;
    NetbirdAdapter adapter{toolPath("netbird")};

    MeshVPNProviderError expectError() {
        try {
            adapter.listDevices();
        } catch (const MeshVPNProviderError& error) {
            return error;
        }
        ADD_FAILURE() << "no MeshVPNProviderError";
        return MeshVPNProviderError::binaryNotFound();
    }
};

TEST_F(NetbirdClientRunTest, RunsStatusJsonAndListsThePeers) {
    environment.set("ORVANTA_NETBIRD_FIXTURE", fixturePath("meshvpn/netbird-status.json").string());
    environment.set("ORVANTA_NETBIRD_ARGS", (folder / "args").string());
    ASSERT_TRUE(adapter.isInstalled());
    const auto devices = adapter.listDevices();
    EXPECT_EQ(readFile(folder / "args"), "status\n--json\n");
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0], (MeshVPNDevice{"phone", {"100.92.14.7"}, true}));
}

TEST_F(NetbirdClientRunTest, FailuresReadForTheUser) {
    environment.set("ORVANTA_NETBIRD_EXIT", "1");
    auto error = expectError();
    EXPECT_EQ(error.kind(), MeshVPNProviderError::Kind::processFailed);
    EXPECT_STREQ(error.what(), "CLI exited with status 1");

    environment.set("ORVANTA_NETBIRD_STDERR", "Error: status failed: daemon is not running");
    EXPECT_STREQ(expectError().what(), "CLI exited with status 1: Error: status failed: daemon is not running");

    environment.set("ORVANTA_NETBIRD_EXIT", "0");
    environment.set("ORVANTA_NETBIRD_STDERR", "");
    std::ofstream(folder / "out") << R"({"peers":{"details":[{"fqdn":1}]}})";
    environment.set("ORVANTA_NETBIRD_FIXTURE", (folder / "out").string());
    EXPECT_STREQ(expectError().what(),
                 "Couldn't parse the CLI's output: Expected a string for \"fqdn\" in peers.details[0], found number.");

    adapter.setBinaryPath((folder / "missing").string());
    EXPECT_STREQ(expectError().what(), "CLI not found at the configured path \u2014 check the path in Settings.");
}

TEST_F(NetbirdClientRunTest, OutputsLargerThanAPipeAreReadCompletely) {
    std::ofstream document(folder / "big.json");
    document << R"({"peers":{"details":[)";
    for (int i = 0; i < 3000; ++i) {
        document << (i ? "," : "") << R"({"fqdn":"host)" << i << R"(.netbird.cloud","netbirdIp":"100.92.)" << i / 250
                 << '.' << i % 250
                 << R"(/32","status":"Connected","publicKey":"x3QmV0a7Pz1Lr9bW2cN4sD6fG8hJ0kM2nB4vC6xZ8qE="})";
    }
    document << "]}}";
    document.close();
    ASSERT_GT(std::filesystem::file_size(folder / "big.json"), 128u * 1024);
    environment.set("ORVANTA_NETBIRD_FIXTURE", (folder / "big.json").string());
    const auto devices = adapter.listDevices();
    ASSERT_EQ(devices.size(), 3000u);
    EXPECT_EQ(devices.back(), (MeshVPNDevice{"host2999", {"100.92.11.249"}, true}));
}

TEST_F(NetbirdClientRunTest, AToolPastItsOutputOrTimeLimitIsKilledAndTheListingFails) {
    // Small limits stand for the 64 MiB and 30 s of a real run.
    NetbirdAdapter bounded(toolPath("netbird"), NetbirdClient::defaultLocations(),
                           {.maxOutputBytes = 1 << 20, .timeout = std::chrono::milliseconds(300)});
    environment.set("ORVANTA_NETBIRD_FIXTURE", fixturePath("meshvpn/netbird-status.json").string());
    struct Case {
        const char* variable;
        const char* value;
        std::string text;
    };
    const std::string killed = "CLI exited with status " + std::to_string(SIGKILL) + ": ";
    for (const Case& c : {Case{"ORVANTA_NETBIRD_FLOOD_MIB", "4", killed + "printed more than 1 MiB"},
                          Case{"ORVANTA_NETBIRD_DELAY", "5", killed + "timed out after 300 ms"}}) {
        SCOPED_TRACE(c.variable);
        ScopedEnvironment misbehaviour;
        misbehaviour.set(c.variable, c.value);
        try {
            bounded.listDevices();
            ADD_FAILURE() << "listed";
        } catch (const MeshVPNProviderError& error) {
            EXPECT_EQ(error.kind(), MeshVPNProviderError::Kind::processFailed);
            EXPECT_EQ(error.what(), c.text);
        }
    }
    EXPECT_EQ(bounded.listDevices().size(), 3u);  // within both limits
}

TEST_F(NetbirdClientRunTest, AToolThatCannotBeStartedFailsWithTheLaunchError) {
    std::ofstream(folder / "broken") << "#!/nonexistent/interpreter\n";
    ::chmod((folder / "broken").c_str(), 0755);
    adapter.setBinaryPath((folder / "broken").string());
    EXPECT_THROW(adapter.listDevices(), std::system_error);
}

}  // namespace
}  // namespace orvanta
