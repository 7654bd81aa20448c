// The assembled application on a Wi-Fi of real avahi-daemons, driven through its widgets,
// with nothing standing in for the responder: the sheet captures the phone through
// orvanta-dns-sd and the user saves it with its Tailscale peer; the phone leaves the Wi-Fi
// and is reached at its VPN address; the bridge goes active, and another machine on the
// Wi-Fi sees the phone's service at the computer's address and reaches the phone through it.
#include "ui/entry/OrvantaApp.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "netsupport/AvahiLan.h"
#include "netsupport/FakePhone.h"
#include "netsupport/PrivateNetwork.h"
#include "platform/MainQueue.h"
#include "platform/ToolPaths.h"
#include "support/RecordingDesktopServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Switch.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/mainwindow/MainWindowView.h"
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

using test::AvahiLan;

constexpr const char* kPhoneVPN = "100.101.7.12";  // the Tailscale fixture's peer "iPhone"

class AvahiAppNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::isolated()) GTEST_SKIP() << test::isolationError();
        lan = std::make_unique<AvahiLan>();
        ASSERT_EQ(test::run("/usr/sbin/ip", {"addr", "add", std::string(kPhoneVPN) + "/32", "dev", "lo"}), 0);
        lan->phone().start();
        lan->startComputer();
        lan->observer().start();
        observed = lan->browse(lan->observer());

        std::ofstream(folder / "ps.txt").close();
        std::ofstream(folder / "log-stream.txt").close();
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

        AppCoordinator::Dependencies dependencies;
        dependencies.applicationFolder = folder / "Orvanta";
        dependencies.desktop = std::make_shared<test::RecordingDesktopServices>();
        // The app's own orvanta-dns-sd, as the app finds it beside itself; stand-ins only
        // for the tools Linux has nothing behind.
        dependencies.tools.dnsSd = ToolPaths::dnsSdFor(ORVANTA_EXECUTABLE);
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
        observed.reset();
        lan.reset();
    }

    bool processUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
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

    test::ScopedEnvironment environment;
    test::TemporaryDirectory folder;
    std::unique_ptr<AvahiLan> lan;
    std::unique_ptr<test::WatchedProcess> observed;
    int argc = 1;
    char name[16] = "entry_net_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    std::unique_ptr<OrvantaApp> app;
};

TEST_F(AvahiAppNetTest, APhoneCapturedOnTheWiFiIsSeenThereAtTheComputerOnceItIsAwayAndBridged) {
    const auto& phoneService = lan->phoneService();
    app->start();
    ASSERT_NE(app->mainWindow(), nullptr);

    // The sheet captures the phone from the network and the user saves it with its peer.
    QTest::mouseClick(view()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return view()->deviceSheet() && view()->deviceSheet()->isVisible(); }));
    QWidget* sheet = view()->deviceSheet();
    QListWidget* services = child<DiscoveryListView>(sheet, "serviceList")->list();
    ASSERT_TRUE(processUntil([&] { return services->count() == 1; })) << lan->computer().daemonLog();
    QTest::mouseClick(services->viewport(), Qt::LeftButton, {}, services->visualItemRect(services->item(0)).center());
    QTest::mouseClick(child<QWidget>(sheet, "tile.tailscale"), Qt::LeftButton);
    auto* peers = child<QComboBox>(sheet, "peerPicker");
    ASSERT_TRUE(processUntil([&] { return peers->findText("phone (online)") >= 0; }));
    const int peer = peers->findText("phone (online)");
    peers->setCurrentIndex(peer);
    emit peers->activated(peer);
    auto* nameField = child<QLineEdit>(sheet, "nameField");
    nameField->selectAll();
    QTest::keyClicks(nameField, "Test iPhone");
    QTest::mouseClick(child<QWidget>(sheet, "saveButton"), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return app->coordinator().profiles().size() == 1; }));
    const DeviceProfile profile = app->coordinator().profiles().front();
    EXPECT_EQ(profile.bonjourName, phoneService.instanceName);
    EXPECT_EQ(profile.bonjourHost, phoneService.hostName + ".local");
    EXPECT_EQ(profile.remotePairingPort, phoneService.port);
    EXPECT_EQ(profile.txtRecord.at("authTag"), "q0G4+vOa1w==");
    EXPECT_EQ(profile.providerIP, kPhoneVPN);

    // The phone leaves the Wi-Fi (its goodbyes go out) and is reached over the VPN.
    lan->phone().stopDaemon();
    ASSERT_TRUE(processUntil([&] { return AvahiLan::gone(observed->output(), phoneService.instanceName); }))
        << observed->output();
    test::FakePhone phone(kPhoneVPN, {phoneService.port});
    ASSERT_TRUE(processUntil([&] { return view()->deviceList()->row(profile.id()) != nullptr; }));
    DeviceList* list = view()->deviceList();
    QListWidgetItem* row = list->row(profile.id());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(processUntil([&] { return view()->detailPane() && view()->detailPane()->isVisible(); }));
    QTest::mouseClick(view()->detailPane()->bridgeSwitch(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return app->coordinator().status(profile.id()) == BridgeStatus::on(); }, 60000))
        << toString(app->coordinator().status(profile.id()));

    // Another machine on the Wi-Fi finds the phone's service at the computer, and reaches the
    // phone through the relay there.
    auto seen = [&] { return AvahiLan::resolved(observed->output(), phoneService.instanceName); };
    ASSERT_TRUE(processUntil([&] { return !seen().empty(); })) << observed->output();
    const AvahiLan::Resolved service = seen().back();
    EXPECT_EQ(service.host, phoneService.hostName + ".local");
    EXPECT_EQ(service.address, AvahiLan::computerAddress);
    EXPECT_EQ(service.port, phoneService.port);
    std::vector<std::string> txt = service.txt;
    std::vector<std::string> expected = phoneService.txt;
    std::sort(txt.begin(), txt.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(txt, expected);  // every string; the profile keeps them in the order of their keys
    EXPECT_EQ(AvahiLan::tcpRoundTrip(lan->observer(), service.address, service.port, "over the bridge"),
              "over the bridge");
}

}  // namespace
}  // namespace orvanta::ui
