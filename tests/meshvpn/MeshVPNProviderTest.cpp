#include "meshvpn/MeshVPNProvider.h"

#include "meshvpn/MeshVPNProviderError.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "meshvpn/ToolLocation.h"
#include "meshvpn/netbird/NetbirdAdapter.h"
#include "meshvpn/tailscale/TailscaleAdapter.h"
#include "meshvpn/tailscale/TailscaleClientError.h"
#include "meshvpn/zerotier/ZeroTierAdapter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvanta {
namespace {

using test::TemporaryDirectory;

std::string makeFile(const std::filesystem::path& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ::chmod(path.c_str(), mode);
    return path.string();
}

TEST(MeshVPNProviderDefaults, EachTypeSearchesThePlatformLocationsFirst) {
    struct Case {
        std::vector<std::string> locations;
        std::string_view fallback;
        std::vector<std::string> expectedStart;
        std::string expectedFallback;
    };
    const Case cases[] = {
        {TailscaleClient::commonBinaryPaths,
         TailscaleClient::fallbackBinaryPath,
         {"/opt/homebrew/bin/tailscale", "/usr/local/bin/tailscale",
          "/Applications/Tailscale.app/Contents/MacOS/Tailscale"},
         "/usr/local/bin/tailscale"},
        {ZeroTierAdapter::commonBinaryPaths,
         ZeroTierAdapter::fallbackBinaryPath,
         {"/usr/local/bin/zerotier-cli", "/opt/homebrew/bin/zerotier-cli"},
         "/usr/local/bin/zerotier-cli"},
        {NetbirdClient::commonBinaryPaths,
         NetbirdClient::fallbackBinaryPath,
         {"/opt/homebrew/bin/netbird", "/usr/local/bin/netbird"},
         "/usr/local/bin/netbird"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedFallback);
        ASSERT_GE(c.locations.size(), c.expectedStart.size());
        EXPECT_EQ(std::vector(c.locations.begin(), c.locations.begin() + c.expectedStart.size()), c.expectedStart);
        EXPECT_EQ(c.fallback, c.expectedFallback);
    }
#ifdef __linux__
    EXPECT_EQ(TailscaleClient::commonBinaryPaths.back(), "/usr/bin/tailscale");
    EXPECT_EQ(ZeroTierAdapter::commonBinaryPaths.back(), "/usr/sbin/zerotier-cli");
    EXPECT_EQ(NetbirdClient::commonBinaryPaths.back(), "/usr/bin/netbird");
#endif
}

TEST(MeshVPNProviderDefaults, IsExecutableFileWantsAnAbsoluteRegularExecutableFile) {
    TemporaryDirectory folder;
    const auto executable = makeFile(folder / "tool", 0755);
    const auto plain = makeFile(folder / "plain", 0644);
    std::filesystem::create_directory(folder / "dir");
    ::chmod((folder / "dir").c_str(), 0755);
    std::filesystem::create_symlink(executable, folder / "link");

    struct Case {
        std::string path;
        bool expected;
    };
    const Case cases[] = {
        {executable, true},
        {(folder / "link").string(), true},
        {plain, false},
        {(folder / "dir").string(), false},
        {(folder / "missing").string(), false},
        {"", false},
        {"tool", false},  // relative: would depend on the working folder
    };
    for (const auto& c : cases) EXPECT_EQ(ToolLocation::isExecutableFile(c.path), c.expected) << c.path;
}

// The three provider types, each made with a search list of our own.
using MakeProvider =
    std::function<std::shared_ptr<MeshVPNProvider>(std::optional<std::string>, ToolLocation::Defaults)>;

template <class Adapter>
MakeProvider maker() {
    return [](std::optional<std::string> path, ToolLocation::Defaults defaults) {
        return std::make_shared<Adapter>(std::move(path), std::move(defaults));
    };
}

class MeshVPNProviderLocationTest : public ::testing::TestWithParam<MakeProvider> {
protected:
    TemporaryDirectory folder;
    std::string first = (folder / "first").string();
    std::string second = (folder / "second").string();
    std::string fallback = (folder / "fallback").string();
    ToolLocation::Defaults defaults{{first, second}, fallback};
};

TEST_P(MeshVPNProviderLocationTest, WithoutAPathTakesTheFirstExecutableDefaultElseTheFallback) {
    auto none = GetParam()(std::nullopt, defaults);
    EXPECT_EQ(none->binaryPath(), fallback);
    EXPECT_FALSE(none->isInstalled());

    makeFile(first, 0644);  // exists but is not executable: skipped
    makeFile(second, 0755);
    auto found = GetParam()(std::nullopt, defaults);
    EXPECT_EQ(found->binaryPath(), second);
    EXPECT_TRUE(found->isInstalled());

    makeFile(first, 0755);
    EXPECT_EQ(GetParam()(std::nullopt, defaults)->binaryPath(), first);
}

TEST_P(MeshVPNProviderLocationTest, AGivenPathIsTakenUnchangedAndTheEmptyPathSearchesAgain) {
    makeFile(second, 0755);
    auto provider = GetParam()(" /custom/path ", defaults);
    EXPECT_EQ(provider->binaryPath(), " /custom/path ");
    EXPECT_FALSE(provider->isInstalled());

    provider->setBinaryPath("/another/custom");
    EXPECT_EQ(provider->binaryPath(), "/another/custom");

    provider->setBinaryPath("");
    EXPECT_EQ(provider->binaryPath(), second);
    EXPECT_TRUE(provider->isInstalled());

    // Installed is checked anew at every read.
    ::chmod(second.c_str(), 0644);
    EXPECT_FALSE(provider->isInstalled());
    std::filesystem::remove(second);
    EXPECT_FALSE(provider->isInstalled());
    provider->setBinaryPath("");
    EXPECT_EQ(provider->binaryPath(), fallback);
}

INSTANTIATE_TEST_SUITE_P(Types, MeshVPNProviderLocationTest,
                         ::testing::Values(maker<TailscaleAdapter>(), maker<ZeroTierAdapter>(),
                                           maker<NetbirdAdapter>()));

TEST(ZeroTierAdapter, ListsNoPeersEvenWhenItsToolIsInstalled) {
    TemporaryDirectory folder;
    // A tool that would fail loudly if it were run.
    std::ofstream(folder / "zerotier-cli") << "#!/bin/sh\ntouch \"$0.ran\"\nexit 3\n";
    ::chmod((folder / "zerotier-cli").c_str(), 0755);
    ZeroTierAdapter adapter((folder / "zerotier-cli").string());
    ASSERT_TRUE(adapter.isInstalled());
    EXPECT_TRUE(adapter.listDevices().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "zerotier-cli.ran"));
}

TEST(MeshVPNDevice, IdentityIsTheHostNameEqualityIsEveryField) {
    const MeshVPNDevice online{"phone", {"100.64.0.2"}, true};
    const MeshVPNDevice offline{"phone", {"100.64.0.2"}, false};
    EXPECT_NE(online, offline);
    EXPECT_EQ(online.id(), offline.id());
    EXPECT_NE(online, (MeshVPNDevice{"phone", {"100.64.0.3"}, true}));
    EXPECT_EQ(online, (MeshVPNDevice{"phone", {"100.64.0.2"}, true}));
}

TEST(MeshVPNProviderError, DescriptionsForTheUser) {
    const std::runtime_error underlying("Missing \"HostName\" in Peer[\"a\"].");
    struct Case {
        MeshVPNProviderError error;
        MeshVPNProviderError::Kind kind;
        std::string description;
    };
    const Case cases[] = {
        {MeshVPNProviderError::processFailed(1, ""), MeshVPNProviderError::Kind::processFailed,
         "CLI exited with status 1"},
        {MeshVPNProviderError::processFailed(-3, "daemon is not running\n"), MeshVPNProviderError::Kind::processFailed,
         "CLI exited with status -3: daemon is not running\n"},
        {MeshVPNProviderError::decodingFailed(underlying), MeshVPNProviderError::Kind::decodingFailed,
         "Couldn't parse the CLI's output: Missing \"HostName\" in Peer[\"a\"]."},
        {MeshVPNProviderError::binaryNotFound(), MeshVPNProviderError::Kind::binaryNotFound,
         "CLI not found at the configured path \u2014 check the path in Settings."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.what(), c.description);
    }
    EXPECT_EQ(cases[1].error.status(), -3);
    EXPECT_EQ(cases[1].error.standardError(), "daemon is not running\n");
}

TEST(TailscaleClientError, PlainDescriptionNamesTheCaseAndItsValues) {
    const std::runtime_error underlying("The output is not valid JSON.");
    struct Case {
        TailscaleClientError error;
        std::string description;
    };
    const Case cases[] = {
        {TailscaleClientError::processFailed(1, ""), "processFailed(status: 1, stderr: \"\")"},
        {TailscaleClientError::processFailed(2, "failed to connect to \"local\"\n"),
         "processFailed(status: 2, stderr: \"failed to connect to \\\"local\\\"\\n\")"},
        {TailscaleClientError::decodingFailed(underlying), "decodingFailed(The output is not valid JSON.)"},
        {TailscaleClientError::binaryNotFound(), "binaryNotFound"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.what(), c.description);
    EXPECT_EQ(cases[1].error.kind(), TailscaleClientError::Kind::processFailed);
    EXPECT_EQ(cases[1].error.standardError(), "failed to connect to \"local\"\n");
    EXPECT_EQ(cases[2].error.underlyingError(), "The output is not valid JSON.");
}

}  // namespace
}  // namespace orvanta
