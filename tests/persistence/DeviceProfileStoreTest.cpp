#include "persistence/DeviceProfileStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>

namespace orvanta {
namespace {

using nlohmann::json;
using test::localTime;
using test::TemporaryDirectory;
using test::writeFile;

DeviceProfile profile(const std::string& host, std::optional<std::string> provider = "tailscale") {
    auto p = DeviceProfile::draft(host + " phone");
    p.bonjourHost = host;
    p.bonjourName = "name-" + host;
    p.providerID = std::move(provider);
    p.providerIP = "100.64.0.1";
    return p;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class DeviceProfileStoreTest : public ::testing::Test {
protected:
    TemporaryDirectory temp;
    std::filesystem::path folder = temp / "Orvanta" / "nested";
    std::vector<std::string> diagnostics;

    std::unique_ptr<DeviceProfileStore> makeStore() {
        auto store = std::make_unique<DeviceProfileStore>(folder, [] { return localTime(2025, 5, 2, 12, 0, 0); });
        store->onDiagnostic = [this](const std::string& line) { diagnostics.push_back(line); };
        return store;
    }
};

TEST_F(DeviceProfileStoreTest, FirstUpsertCreatesTheFolderAndACompactFile) {
    auto store = makeStore();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(store->fileURL(), folder / "devices.json");
    EXPECT_TRUE(store->load().empty());

    store->upsert(profile("a.local"));
    EXPECT_EQ(store->load(), std::vector{profile("a.local")});
    const auto text = test::readFile(store->fileURL());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(json::parse(text).size(), 1u);
    // The temporary file of the atomic write is gone.
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"devices.json"});
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(DeviceProfileStoreTest, UpsertReplacesInPlaceAndRemoveDropsEveryMatch) {
    auto store = makeStore();
    const std::vector list{profile("a.local"), profile("b.local"), profile("c.local"), profile("c.local", "manual")};
    store->save(list);

    auto changed = profile("c.local");
    changed.displayName = "Renamed";
    changed.remotePairingPort = 50000;
    store->upsert(changed);
    auto expected = list;
    expected[2] = changed;
    EXPECT_EQ(store->load(), expected);

    // Same host, different provider: a different profile, appended.
    store->upsert(profile("c.local", "zerotier"));
    EXPECT_EQ(store->load().size(), 5u);
    EXPECT_EQ(store->load().back().id(), "c.local#zerotier");

    store->save({profile("a.local"), profile("b.local"), profile("a.local")});
    store->remove("a.local#tailscale");
    EXPECT_EQ(store->load(), std::vector{profile("b.local")});
    store->remove("nothing#");
    EXPECT_EQ(store->load(), std::vector{profile("b.local")});
}

TEST_F(DeviceProfileStoreTest, OlderProfilesAreRewrittenInTheCurrentForm) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(test::fixturePath("persistence/devices-legacy.json"), folder / "devices.json");
    auto store = makeStore();
    const auto loaded = store->load();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].providerID, std::optional<std::string>("tailscale"));
    EXPECT_EQ(loaded[0].providerHostName, "work-iphone");
    EXPECT_EQ(loaded[0].providerIP, "100.101.102.103");
    EXPECT_EQ(loaded[0].bridgeEnabled, std::optional<bool>(true));
    EXPECT_EQ(loaded[1].providerIP, "100.90.1.2");
    EXPECT_EQ(loaded[1].bridgeEnabled, std::nullopt);

    store->save(loaded);
    const auto written = json::parse(test::readFile(store->fileURL()));
    EXPECT_EQ(written[0].at("providerID"), "tailscale");
    EXPECT_EQ(written[0].at("providerHostName"), "work-iphone");
    EXPECT_EQ(written[0].at("providerIP"), "100.101.102.103");
    for (const auto& object : written) {
        EXPECT_FALSE(object.contains("tailscaleHostName"));
        EXPECT_FALSE(object.contains("tailscaleIP"));
    }
    EXPECT_FALSE(written[1].contains("bridgeEnabled"));
    EXPECT_EQ(store->load(), loaded);
}

// An unreadable file loads as no profiles; the save that follows must not destroy it.
TEST_F(DeviceProfileStoreTest, UnreadableFileIsSetAsideBeforeTheNextSave) {
    const std::pair<const char*, std::string> documents[] = {
        {"invalid JSON", R"([{"displayName": "Work)"},
        {"not an array", R"({"displayName": "Work"})"},
        {"one profile fails", R"([)" + profile("a.local").toJSON().dump() + R"(, {"displayName": "x"}])"},
        {"port out of range", R"([)" +
                                  [] {
                                      auto object = profile("a.local").toJSON();
                                      object["remotePairingPort"] = 70000;
                                      return object.dump();
                                  }() +
                                  "]"},
        // Valid, and each would load: but past the bounds every file and tool document is held to.
        {"nested deeper than 64 levels", R"([)" +
                                             [] {
                                                 auto object = profile("a.local").toJSON();
                                                 object["unknown"] =
                                                     json::parse(std::string(64, '[') + std::string(64, ']'));
                                                 return object.dump();
                                             }() +
                                             "]"},
        {"larger than 16 MiB",
         "[" + profile("a.local").toJSON().dump() + "]" + std::string(DeviceProfileStore::maxFileBytes, ' ')},
    };
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder);
        diagnostics.clear();
        std::filesystem::create_directories(folder);
        writeFile(folder / "devices.json", document);

        auto store = makeStore();
        EXPECT_TRUE(store->load().empty());
        EXPECT_TRUE(store->load().empty());
        ASSERT_EQ(diagnostics.size(), 1u) << "one line per unreadable file, not per load";
        EXPECT_NE(diagnostics[0].find("could not be read"), std::string::npos) << diagnostics[0];

        store->upsert(profile("b.local"));
        const auto kept = folder / "devices.unreadable-2025-05-02_12-00-00.json";
        EXPECT_EQ(test::readFile(kept), document);
        EXPECT_EQ(store->load(), std::vector{profile("b.local")});
        ASSERT_EQ(diagnostics.size(), 2u);
        EXPECT_NE(diagnostics[1].find(kept.string()), std::string::npos) << diagnostics[1];

        // Readable again: later saves set nothing further aside.
        store->upsert(profile("c.local"));
        EXPECT_EQ(folderEntries(folder).size(), 2u);
    }
}

TEST_F(DeviceProfileStoreTest, SetAsideCopiesNeverOverwriteEachOther) {
    std::filesystem::create_directories(folder);
    for (int round = 0; round < 2; ++round) {
        writeFile(folder / "devices.json", "garbage " + std::to_string(round));
        auto store = makeStore();
        store->load();
        store->save({});
    }
    EXPECT_EQ(test::readFile(folder / "devices.unreadable-2025-05-02_12-00-00.json"), "garbage 0");
    EXPECT_EQ(test::readFile(folder / "devices.unreadable-2025-05-02_12-00-00-2.json"), "garbage 1");
}

// A save killed between writing its temporary file and renaming it leaves the file; the
// next start removes such files, and nothing else.
TEST_F(DeviceProfileStoreTest, StartRemovesTheTemporaryFilesOfUnfinishedSaves) {
    std::filesystem::create_directories(folder / ".devices.json.dIr123");
    std::vector<std::string> kept = {".devices.json.Ab12C", ".devices.json.Ab12Cd7", ".devices.json.Ab_2Cd",
                                     "devices.json.Ab12Cd", "x.devices.json.Ab12Cd", ".diagnostics.log.Ab12Cd",
                                     ".devices.json.dIr123"};
    for (const auto& name : kept) {
        if (!std::filesystem::exists(folder / name)) writeFile(folder / name, "kept");
    }
    // Another user's file of the pattern is not ours to remove (only root can make one).
    if (::geteuid() == 0) {
        writeFile(folder / ".devices.json.Other1", "kept");
        ASSERT_EQ(::chown((folder / ".devices.json.Other1").c_str(), 4242, 4242), 0);
        kept.push_back(".devices.json.Other1");
    }
    writeFile(folder / ".devices.json.Ab12Cd", "[{\"displayName\":");
    writeFile(folder / ".devices.json.zZ09aQ", "");
    writeFile(folder / "devices.json", "[]");

    auto store = makeStore();
    auto expected = kept;
    expected.push_back("devices.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(folder), expected);
}

TEST_F(DeviceProfileStoreTest, EmptyFileIsNoProfilesAndNothingToSetAside) {
    std::filesystem::create_directories(folder);
    writeFile(folder / "devices.json", "");
    auto store = makeStore();
    EXPECT_TRUE(store->load().empty());
    store->upsert(profile("a.local"));
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"devices.json"});
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(DeviceProfileStoreTest, ProfileThatCannotBeEncodedWritesNothing) {
    auto store = makeStore();
    store->save({profile("a.local")});
    const auto before = test::readFile(store->fileURL());

    auto broken = profile("b.local");
    broken.displayName = "bad \xff byte";
    store->upsert(broken);
    EXPECT_EQ(test::readFile(store->fileURL()), before);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("not saved"), std::string::npos) << diagnostics[0];
}

}  // namespace
}  // namespace orvanta
