#include "entry/support/AssembledApp.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "platform/MainQueue.h"
#include "support/RecordingDesktopServices.h"
#include "support/TestSupport.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Switch.h"
#include "ui/detail/ProfileDetailView.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/mainwindow/DeviceList.h"
#include "ui/sheet/DiscoveryListView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <fstream>

namespace orvanta::test {

AssembledApp::AssembledApp(ScopedEnvironment& environment, const std::filesystem::path& folder,
                           const std::filesystem::path& dnsSd, int waitMs)
    : waitMs_(waitMs) {
    std::ofstream(folder / "ps.txt").close();
    std::ofstream(folder / "log-stream.txt").close();
    environment.set("ORVANTA_LOG_STREAM_RECORD", folder / "log-stream");
    environment.set("ORVANTA_LOG_STREAM_OUTPUT", folder / "log-stream.txt");
    environment.set("ORVANTA_PS_LISTING", folder / "ps.txt");
    environment.set("ORVANTA_XCRUN_FIXTURE", fixturePath("bridge/devicectl-unavailable.json"));
    environment.set("ORVANTA_TAILSCALE_FIXTURE", fixturePath("meshvpn/tailscale-status.json"));
    environment.set("XDG_CONFIG_HOME", folder / "config");

    environment.set("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    MainQueue::install(std::make_shared<ui::QtMainQueue>(application_.get()));

    AppCoordinator::Dependencies dependencies;
    dependencies.applicationFolder = folder / "Orvanta";
    dependencies.desktop = std::make_shared<RecordingDesktopServices>();
    dependencies.tools.dnsSd = dnsSd;
    dependencies.tools.log = toolPath("log-stream");
    dependencies.tools.xcrun = toolPath("xcrun");
    dependencies.tools.ps = toolPath("ps-listing");
    dependencies.providers["tailscale"] = MeshVPNProviderRegistry::provider("tailscale")->create(toolPath("tailscale"));
    UpdateChecker::Settings updates;
    updates.runningVersion = "0.0.0";  // never polls
    app_ = std::make_unique<ui::OrvantaApp>(ui::OrvantaApp::services(std::move(dependencies), updates));
}

// The app goes while its main queue still runs, the queue before Qt.
AssembledApp::~AssembledApp() {
    app_.reset();
    MainQueue::uninstall();
    application_.reset();
}

bool AssembledApp::processUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (timeoutMs == 0) timeoutMs = waitMs_;
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

::testing::AssertionResult AssembledApp::addPhoneThroughSheet(const std::string& displayName) {
    QTest::mouseClick(view()->addButton(), Qt::LeftButton);
    if (!processUntil([&] { return view()->deviceSheet() && view()->deviceSheet()->isVisible(); }))
        return ::testing::AssertionFailure() << "the sheet did not open";
    QWidget* sheet = view()->deviceSheet();
    QListWidget* services = child<ui::DiscoveryListView>(sheet, "serviceList")->list();
    if (!processUntil([&] { return services->count() == 1; }))
        return ::testing::AssertionFailure() << "the sheet lists " << services->count() << " services, not 1";
    QTest::mouseClick(services->viewport(), Qt::LeftButton, {}, services->visualItemRect(services->item(0)).center());
    QTest::mouseClick(child<QWidget>(sheet, "tile.tailscale"), Qt::LeftButton);
    auto* peers = child<QComboBox>(sheet, "peerPicker");
    if (!processUntil([&] { return peers->findText("phone (online)") >= 0; })) {
        std::string items;
        for (int i = 0; i < peers->count(); ++i) items += peers->itemText(i).toStdString() + "|";
        for (auto& [id, e] : app_->coordinator().lastErrorByProviderID()) items += " error " + id + ": " + e;
        for (auto& [id, d] : app_->coordinator().devicesByProviderID())
            items += " devices " + id + ": " + std::to_string(d.size());
        items += " installed " + std::to_string(app_->coordinator().installedProviders().size());
        return ::testing::AssertionFailure() << "no peer \"phone (online)\" among: " << items;
    }
    const int peer = peers->findText("phone (online)");
    peers->setCurrentIndex(peer);
    emit peers->activated(peer);
    auto* nameField = child<QLineEdit>(sheet, "nameField");
    nameField->selectAll();
    QTest::keyClicks(nameField, QString::fromStdString(displayName));
    QTest::mouseClick(child<QWidget>(sheet, "saveButton"), Qt::LeftButton);
    if (!processUntil([&] { return app_->coordinator().profiles().size() == 1; }))
        return ::testing::AssertionFailure()
               << "the coordinator holds " << app_->coordinator().profiles().size() << " profiles, not 1";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AssembledApp::switchBridgeOn(const std::string& profileID, int timeoutMs) {
    if (!processUntil([&] { return view()->deviceList()->row(profileID) != nullptr; }))
        return ::testing::AssertionFailure() << "no row for " << profileID;
    ui::DeviceList* list = view()->deviceList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->row(profileID)).center());
    if (!processUntil([&] { return view()->detailPane() && view()->detailPane()->isVisible(); }))
        return ::testing::AssertionFailure() << "the detail pane did not show";
    QTest::mouseClick(view()->detailPane()->bridgeSwitch(), Qt::LeftButton);
    if (!processUntil([&] { return app_->coordinator().status(profileID) == BridgeStatus::on(); }, timeoutMs))
        return ::testing::AssertionFailure() << toString(app_->coordinator().status(profileID));
    return ::testing::AssertionSuccess();
}

}  // namespace orvanta::test
