// The assembled application in one process, driven through its widgets: the phone's service
// is captured, the user adds it with its Tailscale peer in the sheet and switches its bridge
// on, and TCP sent to en0's control port reaches the phone.
#include "ui/entry/OrvantaApp.h"

#include "entry/support/RealApp.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "netsupport/FakePhone.h"
#include "netsupport/LoopbackClient.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/MainQueue.h"
#include "support/RecordingDesktopServices.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Switch.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/sheet/DeviceListView.h"
#include "ui/sheet/DiscoveryListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <fstream>

namespace orvanta::ui {
namespace {

constexpr const char* kMac = "192.0.2.10";
constexpr const char* kPhone = "100.101.7.12";  // the Tailscale fixture's peer "iPhone"
constexpr std::uint16_t kPhonePort = 49152;

// What `dns-sd -Z` prints for the one phone on the network.
constexpr const char* kZoneDump =
    "Browsing for _remotepairing._tcp.local\n"
    "DATE: ---Tue 14 May 2024---\n"
    "10:41:13.366  ...STARTING...\n"
    "_remotepairing._tcp                             PTR     "
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp\n"
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp SRV     0 0 49152 Janes-iPhone.local. ; Replace "
    "with unicast FQDN of target host\n"
    "9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61._remotepairing._tcp TXT     "
    "\"identifier=9B6C1A3E-5D2F-4C8B-A1E7-3F0D9C2B4E61\" \"ver=23\"\n";

class AssembledAppNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        test::addEn0(std::string(kMac) + "/24");
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kPhone) + "/32", "dev", "lo"}), 0);

        std::filesystem::create_directories(folder / "zone");
        std::ofstream(folder / "zone/dump-1.txt") << kZoneDump;
        std::ofstream(folder / "ps.txt").close();
        std::ofstream(folder / "log-stream.txt").close();
        environment.set("ORVANTA_DNS_SD_ZONE_DIR", folder / "zone");
        environment.set("ORVANTA_DNSSD_PROXY_RECORD", folder / "registration");
        environment.set("ORVANTA_LOG_STREAM_RECORD", folder / "log-stream");
        environment.set("ORVANTA_LOG_STREAM_OUTPUT", folder / "log-stream.txt");
        environment.set("ORVANTA_PS_LISTING", folder / "ps.txt");
        environment.set("ORVANTA_XCRUN_FIXTURE", test::fixturePath("bridge/devicectl-unavailable.json"));
        environment.set("ORVANTA_TAILSCALE_FIXTURE", test::fixturePath("meshvpn/tailscale-status.json"));
        environment.set("XDG_CONFIG_HOME", folder / "config");

        environment.set("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        MainQueue::install(std::make_shared<QtMainQueue>(application.get()));

        // The application's own coordinator and update checker, given stand-ins.
        AppCoordinator::Dependencies dependencies;
        dependencies.applicationFolder = folder / "Orvanta";
        dependencies.desktop = std::make_shared<test::RecordingDesktopServices>();
        dependencies.tools.dnsSd = test::toolPath("dns-sd");
        dependencies.tools.log = test::toolPath("log-stream");
        dependencies.tools.xcrun = test::toolPath("xcrun");
        dependencies.tools.ps = test::toolPath("ps-listing");
        dependencies.providers["tailscale"] =
            MeshVPNProviderRegistry::provider("tailscale")->create(test::toolPath("tailscale"));
        UpdateChecker::Settings updates;
        updates.runningVersion = "0.0.0";  // never polls
        app = std::make_unique<OrvantaApp>(OrvantaApp::services(std::move(dependencies), updates));
    }

    void TearDown() override {
        app.reset();
        MainQueue::uninstall();
        application.reset();
    }

    bool processUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    template <class T>
    T* child(QWidget* root, const QString& name) {
        auto* found = root->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    MainWindowView* view() { return qobject_cast<MainWindowView*>(app->mainWindow()->centralWidget()); }

    pid_t registrationPid() {
        const auto record = test::StandInRecord::read(folder / "registration");
        return record ? record->pid : 0;
    }

    test::ScopedEnvironment environment;
    test::TemporaryDirectory folder;
    int argc = 1;
    char name[16] = "entry_net_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    std::unique_ptr<OrvantaApp> app;
};

TEST_F(AssembledAppNetTest, AUserAddsACapturedPhoneSwitchesItOnAndItsControlPortReachesThePhone) {
    test::FakePhone phone(kPhone, {kPhonePort});
    app->start();
    ASSERT_NE(app->mainWindow(), nullptr);

    // Add device: the sheet captures the phone and lists the Tailscale peer.
    QTest::mouseClick(view()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return view()->deviceSheet() && view()->deviceSheet()->isVisible(); }));
    QWidget* sheet = view()->deviceSheet();
    QListWidget* services = child<DiscoveryListView>(sheet, "serviceList")->list();
    ASSERT_TRUE(processUntil([&] { return services->count() == 1; }));
    QTest::mouseClick(services->viewport(), Qt::LeftButton, {}, services->visualItemRect(services->item(0)).center());
    QTest::mouseClick(child<QWidget>(sheet, "tile.tailscale"), Qt::LeftButton);
    auto* peers = child<QComboBox>(sheet, "peerPicker");
    ASSERT_TRUE(processUntil([&] { return peers->findText("phone (online)") >= 0; })) << [&] {
        std::string items;
        for (int i = 0; i < peers->count(); ++i) items += peers->itemText(i).toStdString() + "|";
        for (auto& [id, e] : app->coordinator().lastErrorByProviderID()) items += " error " + id + ": " + e;
        for (auto& [id, d] : app->coordinator().devicesByProviderID())
            items += " devices " + id + ": " + std::to_string(d.size());
        items += " installed " + std::to_string(app->coordinator().installedProviders().size());
        return items;
    }();
    const int peer = peers->findText("phone (online)");
    peers->setCurrentIndex(peer);
    emit peers->activated(peer);
    auto* nameField = child<QLineEdit>(sheet, "nameField");
    nameField->selectAll();
    QTest::keyClicks(nameField, "Jane's iPhone");
    QTest::mouseClick(child<QWidget>(sheet, "saveButton"), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return app->coordinator().profiles().size() == 1; }));
    const DeviceProfile profile = app->coordinator().profiles().front();
    EXPECT_EQ(profile.displayName, "Jane's iPhone");
    EXPECT_EQ(profile.providerIP, kPhone);
    EXPECT_EQ(profile.remotePairingPort, kPhonePort);

    // Its row, then its switch.
    ASSERT_TRUE(processUntil([&] { return view()->deviceList()->row(profile.id()) != nullptr; }));
    DeviceList* list = view()->deviceList();
    QListWidgetItem* row = list->row(profile.id());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(processUntil([&] { return view()->detailPane() && view()->detailPane()->isVisible(); }));
    QTest::mouseClick(view()->detailPane()->bridgeSwitch(), Qt::LeftButton);

    ASSERT_TRUE(processUntil([&] { return app->coordinator().status(profile.id()) == BridgeStatus::on(); }))
        << toString(app->coordinator().status(profile.id()));
    EXPECT_TRUE(processUntil([&] { return DeviceList::statusText(row) == "Bridge active"; }));
    EXPECT_EQ(app->menuBarExtra().label(), MenuBarLabel(BridgeStatus::on(), false));
    EXPECT_EQ(app->menuBarExtra().trayIcon().toolTip(), "Orvanta\nBridge active");
    EXPECT_EQ(test::tcpRoundTrip(kMac, kPhonePort, "over the bridge"), "over the bridge");

    // A main window opened anew runs the launch task again, which restarts nothing.
    const pid_t registration = registrationPid();
    ASSERT_NE(registration, 0);
    app->mainWindow()->close();
    ASSERT_TRUE(processUntil([&] { return app->mainWindow() == nullptr; }));
    app->showMainWindow();
    bool drained = false;
    MainQueue::post([&] { drained = true; });
    ASSERT_TRUE(processUntil([&] { return drained; }));
    QTest::qWait(200);
    EXPECT_EQ(app->coordinator().status(profile.id()), BridgeStatus::on());
    EXPECT_EQ(registrationPid(), registration);
    EXPECT_EQ(test::tcpRoundTrip(kMac, kPhonePort, "still there"), "still there");
}

}  // namespace
}  // namespace orvanta::ui
