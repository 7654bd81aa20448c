#include "devicectl/DeviceCtlLister.h"

#include "devicectl/DeviceCtlListerError.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <system_error>

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Runs the lister against the xcrun stand-in, with TMPDIR pointed at a private folder so
// that every file a run leaves behind shows.
class DeviceCtlListerTest : public ::testing::Test {
protected:
    void SetUp() override {
        temporaryFolder = root / "tmp";
        fs::create_directory(temporaryFolder);
        argumentsFile = root / "arguments";
        for (const char* name : {"ORVANTA_XCRUN_FIXTURE", "ORVANTA_XCRUN_STDERR", "ORVANTA_XCRUN_EXIT"})
            environment.unset(name);
        environment.set("TMPDIR", temporaryFolder);
        environment.set("ORVANTA_XCRUN_ARGS", argumentsFile);
        tools.xcrun = test::toolPath("xcrun");
    }

    void useFixture(const fs::path& path) { environment.set("ORVANTA_XCRUN_FIXTURE", path); }

    void useDocument(const std::string& document) {
        const auto path = root / "document.json";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << document;
        useFixture(path);
    }

    // The tool fails: exits with the status, after writing the text to standard error.
    void failWith(int status, const std::string& standardError) {
        environment.set("ORVANTA_XCRUN_EXIT", std::to_string(status));
        environment.set("ORVANTA_XCRUN_STDERR", standardError);
    }

    std::vector<std::string> recordedArguments() const {
        std::istringstream lines(test::readFile(argumentsFile));
        std::vector<std::string> arguments;
        for (std::string line; std::getline(lines, line);) arguments.push_back(line);
        return arguments;
    }

    std::vector<fs::path> leftInTemporaryFolder() const {
        std::vector<fs::path> left;
        for (const auto& entry : fs::recursive_directory_iterator(temporaryFolder)) left.push_back(entry.path());
        return left;
    }

    test::TemporaryDirectory root;
    fs::path temporaryFolder;
    fs::path argumentsFile;
    ToolPaths tools;
    test::ScopedEnvironment environment;
};

std::string documentWithDevices(const std::string& devices) {
    return R"({"info":{"outcome":"success"},"result":{"devices":[)" + devices + "]}}";
}

TEST_F(DeviceCtlListerTest, RunsTheToolByPathAndDecodesARealDeviceList) {
    useFixture(test::fixturePath("devicectl/list-devices.json"));
    const auto devices = DeviceCtlLister(tools).listDevices();

    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].identifier, "5B8E0C1A-3D27-4F6B-9A11-0C2E7D4B8F90");
    EXPECT_EQ(devices[0].udid, "00008110-001a2b3c0e58801e");
    EXPECT_EQ(devices[0].name, "Ana’s Phone");
    EXPECT_THAT(devices[0].potentialHostnames,
                ElementsAre("00008110-001A2B3C0E58801E.coredevice.local", "Anas-Phone.coredevice.local"));
    EXPECT_EQ(devices[0].tunnelState, "disconnected");
    // The second device has no name and an integer beyond every integer type in an ignored field.
    EXPECT_EQ(devices[1].name, std::nullopt);
    EXPECT_EQ(devices[1].tunnelState, "connected");
    EXPECT_EQ(devices[2].tunnelState, "unavailable");

    const auto arguments = recordedArguments();
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_THAT(std::vector(arguments.begin(), arguments.begin() + 4),
                ElementsAre("devicectl", "list", "devices", "--json-output"));
    const fs::path output = arguments[4];
    EXPECT_THAT(
        output.filename().string(),
        MatchesRegex("devicectl-list-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.json"));
    // In a folder of its own inside the temporary folder, and gone with it afterwards.
    EXPECT_EQ(output.parent_path().parent_path(), temporaryFolder);
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

TEST_F(DeviceCtlListerTest, TunnelStateOfTheDeviceBehindAHost) {
    struct Case {
        const char* what;
        std::string devices;
        std::string host;
        std::optional<std::string> state;
    };
    const std::string phoneUnavailable =
        R"({"connectionProperties":{"potentialHostnames":["phone.coredevice.local"],"tunnelState":"unavailable"}})";
    const Case cases[] = {
        {"trailing dot and capitals against .coredevice.local", phoneUnavailable, "Phone.local.", "unavailable"},
        {"an upper-case .local host name",
         R"({"connectionProperties":{"potentialHostnames":["PHONE.local"],"tunnelState":"connecting"}})",
         "Phone.local.", "connecting"},
        {"a conflict suffix falls back to the plain name", phoneUnavailable, "phone-2.local.", "unavailable"},
        {"-10 is no conflict suffix", phoneUnavailable, "phone-10.local.", std::nullopt},
        {"-1 is no conflict suffix", phoneUnavailable, "phone-1.local.", std::nullopt},
        {"the exact name wins over the fallback",
         phoneUnavailable +
             R"(,{"connectionProperties":{"potentialHostnames":["phone-2.local"],"tunnelState":"connected"}})",
         "phone-2.local.", "connected"},
        {"the first match decides even without a state",
         R"({"connectionProperties":{"potentialHostnames":["phone.local"]}},)" + phoneUnavailable, "phone.local",
         std::nullopt},
        {"a device without connection properties never matches",
         R"({"identifier":"A","deviceProperties":{"name":"phone"}},)" + phoneUnavailable, "phone.local.",
         "unavailable"},
        {"host names holding a number count as none",
         R"({"connectionProperties":{"potentialHostnames":["phone.local",7],"tunnelState":"connected"}})",
         "phone.local.", std::nullopt},
        {"an unknown host", phoneUnavailable, "other.local.", std::nullopt},
        {"only one suffix is removed",
         R"({"connectionProperties":{"potentialHostnames":["phone.local.local"],"tunnelState":"connected"}})",
         "phone.local.", std::nullopt},
        {"a device that is not an object fails the document", phoneUnavailable + ",42", "phone.local.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useDocument(documentWithDevices(c.devices));
        EXPECT_EQ(DeviceCtlLister(tools).tunnelState(c.host), c.state);
    }
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

TEST_F(DeviceCtlListerTest, NamesByUpperCasedUDID) {
    struct Case {
        const char* what;
        std::string devices;
        std::map<std::string, std::string> names;
    };
    const Case cases[] = {
        {"UDIDs that differ in case: the later device wins",
         R"({"hardwareProperties":{"udid":"abc-1"},"deviceProperties":{"name":"First"}},
            {"hardwareProperties":{"udid":"ABC-1"},"deviceProperties":{"name":"Second"}})",
         {{"ABC-1", "Second"}}},
        {"a device without a name or without a UDID is left out",
         R"({"hardwareProperties":{"udid":"u-1"}},{"deviceProperties":{"name":"Lost"}},
            {"hardwareProperties":{"udid":"u-2"},"deviceProperties":{"name":"Kept"}})",
         {{"U-2", "Kept"}}},
        {"ill-typed fields leave only their own field absent",
         R"({"hardwareProperties":{"udid":"u-3","ecid":1e300},"deviceProperties":{"name":"Three"},
             "connectionProperties":{"potentialHostnames":[1,2]}},
            {"hardwareProperties":"u-4","deviceProperties":{"name":"Four"}},
            {"hardwareProperties":{"udid":5},"deviceProperties":{"name":"Five"}})",
         {{"U-3", "Three"}}},
        {"a device that is not an object fails the document",
         R"({"hardwareProperties":{"udid":"u-6"},"deviceProperties":{"name":"Six"}},["u-7"])",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useDocument(documentWithDevices(c.devices));
        EXPECT_EQ(DeviceCtlLister(tools).nameByUDID(), c.names);
    }

    useFixture(test::fixturePath("devicectl/list-devices.json"));
    EXPECT_EQ(DeviceCtlLister(tools).nameByUDID(),
              (std::map<std::string, std::string>{{"00008110-001A2B3C0E58801E", "Ana’s Phone"},
                                                  {"00008020-0011223344556677", "Old Phone"}}));
}

TEST_F(DeviceCtlListerTest, DocumentsThatFailAsAWhole) {
    const std::string documents[] = {
        "",
        "not json",
        "[]",
        R"({"info":{}})",
        R"({"result":[]})",
        R"({"result":{}})",
        R"({"result":{"devices":null}})",
        R"({"result":{"devices":{"0":{}}}})",
        R"({"result":{"devices":[{},null]}})",
        R"({"result":{"devices":[]}, "size":1e999})",  // beyond a double: unreadable
        // Nested 65 deep: past the bound every tool document is held to.
        R"({"result":{"devices":[]}, "extra":)" + std::string(64, '[') + std::string(64, ']') + "}",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        try {
            DeviceCtlLister::decodeDeviceList(document);
            ADD_FAILURE() << "decoded";
        } catch (const DeviceCtlListerError& error) {
            EXPECT_EQ(error.kind(), DeviceCtlListerError::Kind::decodingFailed);
        }
    }
    // Ill-typed device fields and huge numbers anywhere else are no failure.
    const auto devices = DeviceCtlLister::decodeDeviceList(R"({"result":{"extra":18446744073709551616,"devices":[
        {"identifier":18446744073709551616123,"hardwareProperties":{"udid":null,"ecid":-99999999999999999999999},
         "deviceProperties":[],"connectionProperties":{"potentialHostnames":"phone.local","tunnelState":3}}]}})");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], DeviceCtlDevice{});
}

TEST_F(DeviceCtlListerTest, ToolFailureGivesEmptyAnswersAndLeavesNoFile) {
    failWith(1, "ERROR: The operation couldn’t be completed. (CoreDeviceError error 1.)");
    const DeviceCtlLister lister(tools);
    try {
        lister.listDevices();
        ADD_FAILURE() << "listed";
    } catch (const DeviceCtlListerError& error) {
        EXPECT_EQ(error.kind(), DeviceCtlListerError::Kind::processFailed);
        EXPECT_EQ(error.status(), 1);
        EXPECT_EQ(error.standardError(), "ERROR: The operation couldn’t be completed. (CoreDeviceError error 1.)");
    }
    EXPECT_THAT(lister.nameByUDID(), IsEmpty());
    EXPECT_EQ(lister.tunnelState("phone.local."), std::nullopt);

    failWith(3, "\xff\xfe not text");
    try {
        lister.listDevices();
        ADD_FAILURE() << "listed";
    } catch (const DeviceCtlListerError& error) {
        EXPECT_EQ(error.status(), 3);
        EXPECT_EQ(error.standardError(), "");
    }
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

TEST_F(DeviceCtlListerTest, NoOutputFileIsADecodingFailure) {
    // Exits 0 without writing the file.
    try {
        DeviceCtlLister(tools).listDevices();
        ADD_FAILURE() << "listed";
    } catch (const DeviceCtlListerError& error) {
        EXPECT_EQ(error.kind(), DeviceCtlListerError::Kind::decodingFailed);
    }
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

TEST_F(DeviceCtlListerTest, AMissingToolThrowsItsLaunchErrorUnwrapped) {
    tools.xcrun = (root / "no-such-xcrun").string();
    const DeviceCtlLister lister(tools);
    EXPECT_THROW(lister.listDevices(), std::system_error);
    EXPECT_THAT(lister.nameByUDID(), IsEmpty());
    EXPECT_EQ(lister.tunnelState("phone.local."), std::nullopt);
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

TEST_F(DeviceCtlListerTest, ConcurrentRunsUseTheirOwnFiles) {
    environment.unset("ORVANTA_XCRUN_ARGS");
    useFixture(test::fixturePath("devicectl/list-devices.json"));
    const DeviceCtlLister lister(tools);
    std::vector<std::future<std::optional<std::string>>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::async(std::launch::async, [&] { return lister.tunnelState("Old-Phone-2.local."); }));
    }
    for (auto& run : runs) EXPECT_EQ(run.get(), "unavailable");
    EXPECT_THAT(leftInTemporaryFolder(), IsEmpty());
}

}  // namespace
}  // namespace orvanta
