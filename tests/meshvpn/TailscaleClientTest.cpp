#include "meshvpn/tailscale/TailscaleClient.h"

#include "meshvpn/StatusDocumentError.h"
#include "meshvpn/tailscale/TailscaleAdapter.h"
#include "meshvpn/tailscale/TailscaleClientError.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

namespace orvanta {
namespace {

using test::fixturePath;
using test::readFile;
using test::ScopedEnvironment;
using test::TemporaryDirectory;
using test::toolPath;

std::vector<TailscaleDevice> sorted(std::vector<TailscaleDevice> devices) {
    std::sort(devices.begin(), devices.end(), [](auto& a, auto& b) { return a.hostName < b.hostName; });
    return devices;
}

TEST(TailscaleStatus, ReadsARealDocumentIgnoringWhatItDoesNotNeed) {
    // Unknown keys, nulls, \u escapes and a 129-bit integer in an ignored field.
    const auto devices = TailscaleClient::devicesFromStatus(readFile(fixturePath("meshvpn/tailscale-status.json")));
    EXPECT_EQ(sorted(devices), (std::vector<TailscaleDevice>{
                                   {"nas-k\u00fcche", {"100.70.3.44"}, false},
                                   {"phone", {"100.101.7.12", "fd7a:115c:a1e0::a901:70c"}, true},
                               }));
}

TEST(TailscaleStatus, MapsEachPeer) {
    struct Case {
        const char* peer;
        TailscaleDevice expected;
    };
    const Case cases[] = {
        {R"({"HostName":"iPhone","DNSName":"phone.tail4a2c.ts.net.","TailscaleIPs":["100.1.2.3"],"Online":true})",
         {"phone", {"100.1.2.3"}, true}},
        {R"({"HostName":"iPhone","TailscaleIPs":["100.1.2.3","fd7a::1"]})",
         {"iPhone", {"100.1.2.3", "fd7a::1"}, false}},
        {R"({"HostName":"iPhone","DNSName":".","Online":false})", {"iPhone", {}, false}},
        {R"({"HostName":"iPhone","DNSName":"..phone..x","Online":true})", {"phone", {}, true}},
        {R"({"HostName":"iPhone","DNSName":""})", {"iPhone", {}, false}},
        {R"({"HostName":"iPhone","DNSName":null,"TailscaleIPs":null,"Online":null})", {"iPhone", {}, false}},
    };
    for (const auto& c : cases) {
        const auto devices = TailscaleClient::devicesFromStatus(std::string(R"({"Peer":{"k":)") + c.peer + "}}");
        ASSERT_EQ(devices.size(), 1u) << c.peer;
        EXPECT_EQ(devices[0], c.expected) << c.peer;
    }
}

TEST(TailscaleStatus, DocumentsWithoutPeersGiveAnEmptyList) {
    for (const char* document : {R"({})", R"({"Peer":null})", R"({"Peer":{}, "Self":{"HostName":7}})"})
        EXPECT_TRUE(TailscaleClient::devicesFromStatus(document).empty()) << document;
}

TEST(TailscaleStatus, MalformedDocumentsFailToDecode) {
    for (const char* document : {
             "", "not json", R"([])", R"({"Peer":[]})", R"({"Peer":{"k":{"DNSName":"phone."}}})",
             R"({"Peer":{"k":{"HostName":null}}})", R"({"Peer":{"k":{"HostName":"a"},"l":{"HostName":5}}})",
             R"({"Peer":{"k":{"HostName":"a","DNSName":7}}})",
             R"({"Peer":{"k":{"HostName":"a","TailscaleIPs":"100.1.2.3"}}})",
             R"({"Peer":{"k":{"HostName":"a","TailscaleIPs":[1]}}})",
             R"({"Peer":{"k":{"HostName":"a","Online":"true"}}})", R"({"Peer":{"k":"peer"}})",
             R"({"Peer":{},"CurrentTailnet":{"MagicDNSSuffix":1e400}})",  // a number out of every range
         }) {
        EXPECT_THROW(TailscaleClient::devicesFromStatus(document), StatusDocumentError) << document;
    }
    // Valid, but nested past the bound every tool document is held to (the document is 65 deep).
    EXPECT_THROW(TailscaleClient::devicesFromStatus(R"({"Peer":{},"Extra":)" + std::string(64, '[') +
                                                    std::string(64, ']') + "}"),
                 StatusDocumentError);
    try {
        TailscaleClient::devicesFromStatus(R"({"Peer":{"nodekey:1f":{"DNSName":"phone."}}})");
    } catch (const StatusDocumentError& error) {
        EXPECT_STREQ(error.what(), R"(Missing "HostName" in Peer["nodekey:1f"].)");
    }
}

// Runs the stand-in tool in tests/tools.
class TailscaleClientRunTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    ScopedEnvironment environment;
    TailscaleClient client{toolPath("tailscale")};

    template <class Body>
    TailscaleClientError expectError(Body body) {
        try {
            body();
        } catch (const TailscaleClientError& error) {
            return error;
        }
        ADD_FAILURE() << "no TailscaleClientError";
        return TailscaleClientError::binaryNotFound();
    }
};

TEST_F(TailscaleClientRunTest, RunsStatusJsonAndTheAdapterKeepsTheClientsOrder) {
    environment.set("ORVANTA_TAILSCALE_FIXTURE", fixturePath("meshvpn/tailscale-status.json").string());
    environment.set("ORVANTA_TAILSCALE_ARGS", (folder / "args").string());
    const auto peers = client.listDevices();
    EXPECT_EQ(readFile(folder / "args"), "status\n--json\n");
    ASSERT_EQ(peers.size(), 2u);

    TailscaleAdapter adapter(toolPath("tailscale"));
    const auto devices = adapter.listDevices();
    ASSERT_EQ(devices.size(), peers.size());
    for (size_t i = 0; i < peers.size(); ++i) {
        EXPECT_EQ(devices[i], (MeshVPNDevice{peers[i].hostName, peers[i].tailscaleIPs, peers[i].online}));
    }
}

TEST_F(TailscaleClientRunTest, ANonZeroExitIsProcessFailedWithItsStandardError) {
    environment.set("ORVANTA_TAILSCALE_EXIT", "1");
    auto error = expectError([&] { client.listDevices(); });
    EXPECT_EQ(error.kind(), TailscaleClientError::Kind::processFailed);
    EXPECT_EQ(error.status(), 1);
    EXPECT_EQ(error.standardError(), "");

    environment.set("ORVANTA_TAILSCALE_EXIT", "2");
    environment.set("ORVANTA_TAILSCALE_STDERR", "failed to connect to local tailscaled\n");
    error = expectError([&] { client.listDevices(); });
    EXPECT_EQ(error.status(), 2);
    EXPECT_EQ(error.standardError(), "failed to connect to local tailscaled\n");

    // Not UTF-8: the empty text.
    environment.set("ORVANTA_TAILSCALE_STDERR", "bad \xff byte");
    EXPECT_EQ(expectError([&] { client.listDevices(); }).standardError(), "");
}

TEST_F(TailscaleClientRunTest, OutputThatIsNotAStatusDocumentIsDecodingFailed) {
    std::ofstream(folder / "out") << "Logged out.\n";
    environment.set("ORVANTA_TAILSCALE_FIXTURE", (folder / "out").string());
    const auto error = expectError([&] { client.listDevices(); });
    EXPECT_EQ(error.kind(), TailscaleClientError::Kind::decodingFailed);
    EXPECT_TRUE(std::string(error.what()).starts_with("decodingFailed(The output is not valid JSON")) << error.what();
}

TEST_F(TailscaleClientRunTest, OutputsLargerThanAPipeAreReadCompletely) {
    std::ofstream document(folder / "big.json");
    document << R"({"Peer":{)";
    for (int i = 0; i < 3000; ++i) {
        document << (i ? "," : "") << R"("nodekey:)" << i << R"(":{"HostName":"host)" << i
                 << R"(","TailscaleIPs":["100.64.)" << i / 250 << '.' << i % 250 << R"("],"Online":true})";
    }
    document << "}}";
    document.close();
    ASSERT_GT(std::filesystem::file_size(folder / "big.json"), 128u * 1024);
    environment.set("ORVANTA_TAILSCALE_FIXTURE", (folder / "big.json").string());
    EXPECT_EQ(client.listDevices().size(), 3000u);

    std::ofstream(folder / "err") << std::string(200 * 1024, 'e');
    environment.set("ORVANTA_TAILSCALE_STDERR_FILE", (folder / "err").string());
    environment.set("ORVANTA_TAILSCALE_EXIT", "4");
    EXPECT_EQ(expectError([&] { client.listDevices(); }).standardError().size(), 200u * 1024);
}

TEST_F(TailscaleClientRunTest, AToolPastItsOutputOrTimeLimitIsKilledAndTheListingFails) {
    // Small limits stand for the 64 MiB and 30 s of a real run; the document after the
    // flood or the wait would list fine.
    TailscaleClient bounded(toolPath("tailscale"), TailscaleClient::defaultLocations(),
                            {.maxOutputBytes = 1 << 20, .timeout = std::chrono::milliseconds(300)});
    environment.set("ORVANTA_TAILSCALE_FIXTURE", fixturePath("meshvpn/tailscale-status.json").string());
    struct Case {
        const char* variable;
        const char* value;
        const char* standardError;
    };
    for (const Case& c : {Case{"ORVANTA_TAILSCALE_FLOOD_MIB", "4", "printed more than 1 MiB"},
                          Case{"ORVANTA_TAILSCALE_DELAY", "5", "timed out after 300 ms"}}) {
        SCOPED_TRACE(c.variable);
        ScopedEnvironment misbehaviour;
        misbehaviour.set(c.variable, c.value);
        const auto error = expectError([&] { bounded.listDevices(); });
        EXPECT_EQ(error.kind(), TailscaleClientError::Kind::processFailed);
        EXPECT_EQ(error.status(), SIGKILL);
        EXPECT_EQ(error.standardError(), c.standardError);
    }
    EXPECT_EQ(bounded.listDevices().size(), 2u);  // within both limits

    const StatusCommand::Limits defaults;
    EXPECT_EQ(StatusCommand::outputLimitText(defaults.maxOutputBytes), "printed more than 64 MiB");
    EXPECT_EQ(StatusCommand::timeoutText(defaults.timeout), "timed out after 30 s");
}

TEST_F(TailscaleClientRunTest, AMissingToolIsBinaryNotFoundAndAnUnstartableOneTheLaunchError) {
    for (const auto& path : {(folder / "missing").string(), folder.path().string()}) {
        client.setBinaryPath(path);
        EXPECT_EQ(expectError([&] { client.listDevices(); }).kind(), TailscaleClientError::Kind::binaryNotFound);
    }

    // Executable, but its interpreter does not exist: the platform cannot start it.
    std::ofstream(folder / "broken") << "#!/nonexistent/interpreter\n";
    ::chmod((folder / "broken").c_str(), 0755);
    client.setBinaryPath((folder / "broken").string());
    try {
        client.listDevices();
        ADD_FAILURE() << "started";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

}  // namespace
}  // namespace orvanta
