#include "ui/sheet/DeviceListView.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "support/UiTest.h"
#include "ui/design/Label.h"
#include "ui/design/PushButton.h"
#include "ui/sheet/DiscoveryListView.h"
#include "ui/sheet/ProviderTileButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using namespace orvanta;

namespace {

class DeviceListViewTest : public test::UiTest {
protected:
    void TearDown() override {
        delete sheet.data();
        UiTest::TearDown();
    }

    static CapturedBonjourService service(const std::string& host, std::optional<std::uint16_t> port = 49152,
                                          std::optional<std::string> deviceName = std::nullopt) {
        CapturedBonjourService result;
        result.name = "Instance " + host;
        result.serviceType = "_remotepairing._tcp";
        result.domain = "local";
        result.host = host;
        result.port = port;
        result.txt = {{"identifier", "ID-" + host}};
        result.resolvedDeviceName = std::move(deviceName);
        return result;
    }

    static MeshVPNProviderType provider(const std::string& id) { return *MeshVPNProviderRegistry::provider(id); }

    ui::DeviceListView& open(std::optional<DeviceProfile> editing = std::nullopt) {
        sheet = new ui::DeviceListView(*model, std::move(editing));
        sheet->open();
        settle();
        return *sheet;
    }

    template <class T>
    T* child(const QString& name) const {
        auto* found = sheet->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString& name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    void type(const QString& field, const QString& text) {
        auto* edit = child<QLineEdit>(field);
        edit->setFocus();
        edit->end(false);  // focus may have selected the text: add to it
        // Inserted as the user's edit; keystrokes would take a tab for a move of the focus.
        edit->insert(text);
    }
    void clear(const QString& field) {
        auto* edit = child<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    void chooseRow(int row) {
        QListWidget* list = child<ui::DiscoveryListView>("serviceList")->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void pick(int index) {
        auto* picker = child<QComboBox>("peerPicker");
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    QStringList pickerItems() const {
        QStringList items;
        auto* picker = child<QComboBox>("peerPicker");
        for (int i = 0; i < picker->count(); ++i) items << picker->itemText(i);
        return items;
    }
    bool saveEnabled() const { return child<ui::PushButton>("saveButton")->isEnabled(); }
    bool closed() const { return !sheet || !sheet->isVisible(); }

    QPointer<ui::DeviceListView> sheet;
};

TEST_F(DeviceListViewTest, ShowingStartsDiscoveryThenListsProvidersAndAnEmptySheetWaits) {
    open();
    ASSERT_GE(coordinator->calls.size(), 2u);
    EXPECT_EQ(coordinator->calls[0].operation, "startDiscovery");
    EXPECT_EQ(coordinator->calls[1].operation, "refreshAllInstalledProviders");

    EXPECT_TRUE(child<QWidget>("scanningRow")->isVisible());
    EXPECT_FALSE(child<QWidget>("serviceList")->isVisible());
    EXPECT_EQ(child<ui::Label>("connectorHint")->text(),
              "No mesh-VPN client detected. Install Tailscale, ZeroTier, or Netbird, or pick Manual IP above.");
    EXPECT_EQ(sheet->findChildren<ui::ProviderTileButton*>().size(), 1);
    EXPECT_FALSE(saveEnabled());

    coordinator->installed = {provider("tailscale")};
    publish();
    EXPECT_EQ(child<ui::Label>("connectorHint")->text(), "Pick a network connector above.");
    EXPECT_EQ(sheet->findChildren<ui::ProviderTileButton*>().size(), 2);

    // Card 1's Refresh asks for names only.
    coordinator->calls.clear();
    click("refreshNames");
    EXPECT_EQ(coordinator->calls, (std::vector<test::FakeCoordinator::Call>{{"refreshDeviceNames", {}, {}}}));
}

TEST_F(DeviceListViewTest, CanSaveInBothModes) {
    coordinator->captured = {service("iphone.local")};
    coordinator->installed = {provider("tailscale"), provider("zerotier")};
    coordinator->devices = {{"tailscale", {{"phone", {"100.64.0.7"}, true}}}};
    struct Case {
        const char* name;
        bool editing;
        std::optional<std::string> service, providerID, host;
        std::string address, displayName;
        bool canSave;
    };
    const Case cases[] = {
        {"add: everything", false, "iphone.local", "tailscale", "phone", "", "Phone", true},
        {"add: no service", false, std::nullopt, "tailscale", "phone", "", "Phone", false},
        {"add: no name", false, "iphone.local", "tailscale", "phone", "", "", false},
        {"add: a name of spaces", false, "iphone.local", "tailscale", "phone", "", "   ", true},
        {"add: no peer", false, "iphone.local", "tailscale", std::nullopt, "", "Phone", false},
        {"add: no connector", false, "iphone.local", std::nullopt, std::nullopt, "", "Phone", false},
        {"add: manual address", false, "iphone.local", "manual", std::nullopt, " 10.0.0.9 ", "Phone", true},
        {"add: manual blanks", false, "iphone.local", "manual", std::nullopt, " \t ", "Phone", false},
        {"add: zerotier address", false, "iphone.local", "zerotier", std::nullopt, "10.147.0.2", "Phone", true},
        {"edit: a name", true, std::nullopt, std::nullopt, std::nullopt, "", "Phone", true},
        {"edit: a name of spaces", true, "iphone.local", "tailscale", "phone", "", "  \t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editing = c.editing ? std::optional(profile("Stored", "other.local")) : std::nullopt;
        open(editing);
        if (c.service) chooseRow(static_cast<int>(sheet->discoveryRows().size()) - 1);
        if (c.providerID) click(QString::fromStdString("tile." + *c.providerID));
        if (c.host) pick(1);
        if (!c.address.empty()) type("addressField", QString::fromStdString(c.address));
        clear("nameField");
        if (!c.displayName.empty()) type("nameField", QString::fromStdString(c.displayName));
        EXPECT_EQ(sheet->draft().canSave(), c.canSave);
        EXPECT_EQ(saveEnabled(), c.canSave);
        delete sheet.data();
    }
}

TEST_F(DeviceListViewTest, AManualAddressIsTrimmedAndAZeroTierAddressIsTyped) {
    coordinator->captured = {service("iphone.local", 62078)};
    coordinator->installed = {provider("zerotier")};
    open();
    chooseRow(0);
    click("tile.manual");
    EXPECT_EQ(child<QLineEdit>("addressField")->placeholderText(), "Manual IP IP address");
    type("addressField", "  100.101.102.103\t");
    // A typed address survives switching tiles.
    click("tile.zerotier");
    EXPECT_EQ(child<QLineEdit>("addressField")->placeholderText(), "ZeroTier IP address");
    EXPECT_EQ(child<QLineEdit>("addressField")->text(), "  100.101.102.103\t");
    click("tile.manual");
    click("saveButton");

    const auto saved = coordinator->callsOf("saveProfile");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, "true");
    const DeviceProfile& profile = *saved[0].profile;
    EXPECT_EQ(profile.providerID, "manual");
    EXPECT_EQ(profile.providerHostName, "100.101.102.103");
    EXPECT_EQ(profile.providerIP, "100.101.102.103");
    EXPECT_EQ(profile.displayName, "iphone.local");
    EXPECT_EQ(profile.bonjourName, "Instance iphone.local");
    EXPECT_EQ(profile.remotePairingPort, 62078);
    EXPECT_EQ(profile.txtRecord, (std::map<std::string, std::string>{{"identifier", "ID-iphone.local"}}));
    EXPECT_EQ(profile.bridgeEnabled, false);
    EXPECT_TRUE(processUntil([&] { return closed(); }));
}

TEST_F(DeviceListViewTest, ThePickerListsPeersAfterSelectAndAListingIsAskedOnlyWhenMissingOrEmpty) {
    coordinator->captured = {service("iphone.local")};
    coordinator->installed = {provider("tailscale"), provider("netbird")};
    coordinator->devices = {{"tailscale", {{"phone", {"100.64.0.7"}, true}, {"tablet", {}, false}}}, {"netbird", {}}};
    open();
    chooseRow(0);

    click("tile.tailscale");
    EXPECT_TRUE(coordinator->callsOf("refreshDevices").empty());
    EXPECT_EQ(pickerItems(), (QStringList{"Select", "phone (online)", "tablet (offline)"}));
    EXPECT_EQ(child<QComboBox>("peerPicker")->currentIndex(), 0);

    // An empty list asks again at every choice of the tile; so does a missing one.
    click("tile.netbird");
    click("tile.netbird");
    coordinator->devices.erase("netbird");
    click("tile.netbird");
    EXPECT_EQ(coordinator->callsOf("refreshDevices").size(), 3u);
    EXPECT_EQ(pickerItems(), QStringList{"Select"});

    // A peer without addresses can be picked; Save then does nothing and the sheet stays.
    click("tile.tailscale");
    pick(2);
    type("nameField", "Phone");
    EXPECT_TRUE(saveEnabled());
    click("saveButton");
    EXPECT_TRUE(coordinator->callsOf("saveProfile").empty());
    EXPECT_FALSE(closed());

    // Switching to the manual tile clears the peer; back on the provider it must be picked again.
    click("tile.manual");
    click("tile.tailscale");
    EXPECT_EQ(sheet->draft().selectedProviderHost(), std::nullopt);
    EXPECT_EQ(child<QComboBox>("peerPicker")->currentIndex(), 0);
}

TEST_F(DeviceListViewTest, AServiceWithoutAPortIsListedButAddingItSavesNothing) {
    coordinator->captured = {service("noport.local", std::nullopt)};
    open();
    EXPECT_EQ(sheet->discoveryRows(),
              (std::vector<ui::DiscoveryRow>{{"noport.local", "noport.local", "noport.local:?", false}}));
    chooseRow(0);
    click("tile.manual");
    type("addressField", "10.0.0.9");
    EXPECT_TRUE(saveEnabled());
    click("saveButton");
    EXPECT_TRUE(coordinator->callsOf("saveProfile").empty());
    EXPECT_FALSE(closed());
}

TEST_F(DeviceListViewTest, ChoosingAServiceNamesTheDeviceOnlyWhileTheNameIsEmpty) {
    coordinator->captured = {service("a.local", 1, "Rilo's iPhone"), service("b.local", 2)};
    open();
    auto* name = child<QLineEdit>("nameField");
    chooseRow(1);
    EXPECT_EQ(name->text(), "b.local");
    chooseRow(0);
    EXPECT_EQ(name->text(), "b.local");

    clear("nameField");
    chooseRow(0);  // already chosen: no new value, no name
    EXPECT_EQ(name->text(), "");
    chooseRow(1);
    clear("nameField");
    chooseRow(0);
    EXPECT_EQ(name->text(), "Rilo's iPhone");
}

TEST_F(DeviceListViewTest, EditingAPhoneNotCapturedListsItFirstAsDiscoveredEarlierAndKeepsItsFields) {
    coordinator->captured = {service("a.local", 50000)};
    auto stored = profile("Desk iPhone", "z.local", "manual");
    stored.providerHostName = stored.providerIP = "10.0.0.5";
    coordinator->storedProfiles = {stored};
    open(stored);

    const auto rows = sheet->discoveryRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ui::DiscoveryRow{"z.local", "Desk iPhone", "z.local", true}));
    EXPECT_EQ(child<ui::DiscoveryListView>("serviceList")->selectedID(), "z.local");
    EXPECT_TRUE(child<ui::ProviderTileButton>("tile.manual")->isChecked());
    EXPECT_EQ(child<QLineEdit>("addressField")->text(), "10.0.0.5");

    type("nameField", " 2 ");
    click("saveButton");
    const auto saved = coordinator->callsOf("saveProfile");
    ASSERT_EQ(saved.size(), 1u);
    auto expected = stored;
    expected.displayName = "Desk iPhone 2";
    EXPECT_EQ(*saved[0].profile, expected);
    EXPECT_TRUE(coordinator->callsOf("deleteProfile").empty());
}

TEST_F(DeviceListViewTest, EditingTakesTheCapturedServiceAndAnIdChangeDeletesBeforeItSaves) {
    auto stored = profile("Phone", "iphone.local", "tailscale");
    stored.bridgeEnabled = true;
    stored.remotePairingPort = 1111;
    coordinator->storedProfiles = {stored};
    coordinator->captured = {service("iphone.local", std::nullopt)};
    coordinator->installed = {provider("tailscale"), provider("netbird")};
    coordinator->devices = {{"tailscale", {{stored.providerHostName, {"100.64.0.7"}, true}}},
                            {"netbird", {{"nb-phone", {"100.90.0.2"}, true}}}};
    open(stored);
    EXPECT_TRUE(child<ui::ProviderTileButton>("tile.tailscale")->isChecked());
    EXPECT_EQ(child<QComboBox>("peerPicker")->currentText(),
              QString::fromStdString(stored.providerHostName) + " (online)");

    click("tile.netbird");
    pick(1);
    click("saveButton");

    ASSERT_EQ(coordinator->calls.size(), 4u);  // discovery, listing, then these two
    EXPECT_EQ(coordinator->calls[2].operation, "deleteProfile");
    EXPECT_EQ(coordinator->calls[2].profile, stored);
    EXPECT_EQ(coordinator->calls[3].operation, "saveProfile");
    const DeviceProfile& saved = *coordinator->calls[3].profile;
    EXPECT_EQ(saved.providerID, "netbird");
    EXPECT_EQ(saved.providerHostName, "nb-phone");
    EXPECT_EQ(saved.providerIP, "100.90.0.2");
    EXPECT_EQ(saved.bonjourName, "Instance iphone.local");
    EXPECT_EQ(saved.remotePairingPort, 1111);  // the capture has none: the stored one stays
    EXPECT_EQ(saved.bridgeEnabled, false);     // the new profile starts with its bridge off
    EXPECT_EQ(saved.tunnelPortRangeStart, stored.tunnelPortRangeStart);
}

TEST_F(DeviceListViewTest, AnEditThatWouldReplaceAnotherDeviceIsRefusedInTheSheet) {
    auto edited = profile("Phone", "iphone.local", "manual");
    auto other = profile("Other", "iphone.local", "tailscale");
    coordinator->storedProfiles = {edited, other};
    coordinator->installed = {provider("tailscale")};
    coordinator->devices = {{"tailscale", {{"phone", {"100.64.0.7"}, true}}}};
    open(edited);

    click("tile.tailscale");
    pick(1);
    click("saveButton");
    EXPECT_TRUE(coordinator->callsOf("deleteProfile").empty());
    EXPECT_TRUE(coordinator->callsOf("saveProfile").empty());
    EXPECT_FALSE(closed());
    EXPECT_EQ(sheet->refusal(), "Another saved device already uses this iPhone with this network connector.");

    // Any new choice takes the message away; saving under the edited profile's own id is fine.
    click("tile.manual");
    EXPECT_EQ(sheet->refusal(), "");
    click("saveButton");
    EXPECT_EQ(coordinator->callsOf("saveProfile").size(), 1u);
}

TEST_F(DeviceListViewTest, AnEditAppliesToTheProfileAsStoredAtSaveAndADeletedOneStaysDeleted) {
    auto stored = profile("Phone", "iphone.local", "tailscale");
    coordinator->storedProfiles = {stored};
    open(stored);

    // While the sheet is open the bridge is switched on and a scan finds a new port.
    coordinator->storedProfiles[0].bridgeEnabled = true;
    coordinator->storedProfiles[0].remotePairingPort = 50123;
    publish();
    type("nameField", "!");
    click("saveButton");
    const auto saved = coordinator->callsOf("saveProfile");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].profile->displayName, "Phone!");
    EXPECT_EQ(saved[0].profile->bridgeEnabled, true);
    EXPECT_EQ(saved[0].profile->remotePairingPort, 50123);

    coordinator->calls.clear();
    open(stored);
    coordinator->storedProfiles.clear();
    publish();
    click("saveButton");
    EXPECT_TRUE(coordinator->callsOf("saveProfile").empty());
    EXPECT_TRUE(processUntil([&] { return closed(); }));
}

TEST_F(DeviceListViewTest, AddingOntoAStoredIdKeepsItsBridgeAndTunnelRange) {
    auto stored = profile("Phone", "iphone.local", "manual");
    stored.bridgeEnabled = true;
    stored.tunnelPortRangeStart = 60000;
    stored.tunnelPortRangeEnd = 60100;
    coordinator->storedProfiles = {stored};
    coordinator->captured = {service("iphone.local", 49152)};
    open();
    chooseRow(0);
    click("tile.manual");
    type("addressField", "10.0.0.8");
    click("saveButton");
    const auto saved = coordinator->callsOf("saveProfile");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].profile->bridgeEnabled, true);
    EXPECT_EQ(saved[0].profile->tunnelPortRangeStart, 60000);
    EXPECT_EQ(saved[0].profile->tunnelPortRangeEnd, 60100);
    EXPECT_EQ(saved[0].profile->providerIP, "10.0.0.8");
}

TEST_F(DeviceListViewTest, ARepublishKeepsEveryChoiceAndUpdatesRowsInPlace) {
    coordinator->captured = {service("a.local", 1), service("b.local", 2)};
    coordinator->installed = {provider("tailscale")};
    coordinator->devices = {{"tailscale", {{"phone", {"100.64.0.7"}, true}, {"pad", {"100.64.0.8"}, false}}}};
    open();
    chooseRow(1);
    click("tile.tailscale");
    pick(2);
    type("nameField", "X");
    QListWidget* list = child<ui::DiscoveryListView>("serviceList")->list();
    QListWidgetItem* rowB = list->item(1);

    // Every five seconds the coordinator republishes; a new service sorts in before ours, a
    // name arrives for ours and the peer goes online.
    coordinator->captured = {service("0.local", 3), service("a.local", 1), service("b.local", 2, "Rilo's iPhone")};
    coordinator->devices["tailscale"][1].online = true;
    publish();

    EXPECT_EQ(sheet->draft().selectedServiceID(), "b.local");
    EXPECT_EQ(child<ui::DiscoveryListView>("serviceList")->selectedID(), "b.local");
    EXPECT_EQ(list->item(2), rowB);
    EXPECT_EQ(rowB->text(), "Rilo's iPhone");
    EXPECT_EQ(child<QComboBox>("peerPicker")->currentText(), "pad (online)");
    EXPECT_EQ(sheet->draft().selectedProviderHost(), "pad");
    EXPECT_EQ(child<QLineEdit>("nameField")->text(), "b.localX");

    // The chosen service leaves the list and comes back: still chosen.
    coordinator->captured = {service("a.local", 1)};
    publish();
    EXPECT_EQ(child<ui::DiscoveryListView>("serviceList")->selectedID(), std::nullopt);
    coordinator->captured = {service("a.local", 1), service("b.local", 2)};
    publish();
    EXPECT_EQ(child<ui::DiscoveryListView>("serviceList")->selectedID(), "b.local");
}

TEST_F(DeviceListViewTest, AListingErrorShowsUnderTheTilesOfItsProvider) {
    coordinator->installed = {provider("tailscale")};
    coordinator->lastErrors = {{"tailscale", "Tailscale is not running."}};
    open();
    EXPECT_FALSE(child<QWidget>("providerError")->isVisible());
    click("tile.tailscale");
    EXPECT_TRUE(child<QWidget>("providerError")->isVisible());
    EXPECT_EQ(child<ui::Label>("providerError")->text(), "Tailscale is not running.");
    click("tile.manual");
    EXPECT_FALSE(child<QWidget>("providerError")->isVisible());
}

TEST_F(DeviceListViewTest, EscapeCancelsAndReturnSavesOnlyWhenSavingIsPossible) {
    coordinator->captured = {service("a.local")};
    open();
    QTest::keyClick(child<QLineEdit>("nameField"), Qt::Key_Return);
    EXPECT_FALSE(closed());
    chooseRow(0);
    click("tile.manual");
    type("addressField", "10.0.0.1");
    QTest::keyClick(child<QLineEdit>("addressField"), Qt::Key_Return);
    EXPECT_EQ(coordinator->callsOf("saveProfile").size(), 1u);
    EXPECT_TRUE(processUntil([&] { return closed(); }));

    open();
    QTest::keyClick(child<QLineEdit>("nameField"), Qt::Key_Escape);
    EXPECT_TRUE(processUntil([&] { return closed(); }));
    EXPECT_EQ(coordinator->callsOf("saveProfile").size(), 1u);
}

}  // namespace
