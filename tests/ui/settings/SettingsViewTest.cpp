#include "ui/settings/SettingsView.h"

#include "app/LaunchAtLogin.h"
#include "support/ScopedEnvironment.h"
#include "support/UiTest.h"
#include "ui/design/Divider.h"
#include "ui/design/Label.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PushButton.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <cstdlib>

#include <system_error>

using namespace orvanta;

namespace {

class SettingsViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The user's settings and autostart folder of this test alone.
        environment.set("XDG_CONFIG_HOME", folder / "config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((folder / "config").string()));
    }

    static QSettings settings() { return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta")); }

    // A login item that counts its calls; enable or disable fail when told.
    struct LoginItem {
        bool enabled = false;
        int enables = 0, disables = 0;
        bool enableFails = false, disableFails = false;
    };
    std::shared_ptr<LoginItem> login = std::make_shared<LoginItem>();

    ui::LoginItemControl control() {
        return {[login = login] {
                    ++login->enables;
                    if (login->enableFails)
                        throw std::system_error(EACCES, std::generic_category(), "Could not register");
                    login->enabled = true;
                },
                [login = login] {
                    ++login->disables;
                    if (login->disableFails)
                        throw std::system_error(EIO, std::generic_category(), "Could not unregister");
                    login->enabled = false;
                },
                [login = login] { return login->enabled; }};
    }

    std::unique_ptr<ui::SettingsView> makeView() {
        auto view = std::make_unique<ui::SettingsView>(*model, *updates, *desktop, control());
        view->present();
        return view;
    }

    template <class T>
    static T* child(const QWidget& view, const QString& name) {
        auto* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    test::ScopedEnvironment environment;
};

TEST_F(SettingsViewTest, OpeningShowsEachProvidersPathAndWritesNothing) {
    coordinator->binaryPaths = {
        {"tailscale", "/usr/bin/tailscale"}, {"zerotier", "/usr/sbin/zerotier-cli"}, {"netbird", ""}};
    auto view = makeView();

    EXPECT_EQ(child<QLineEdit>(*view, "binaryPath.tailscale")->text(), "/usr/bin/tailscale");
    EXPECT_EQ(child<QLineEdit>(*view, "binaryPath.zerotier")->text(), "/usr/sbin/zerotier-cli");
    auto* netbird = child<QLineEdit>(*view, "binaryPath.netbird");
    EXPECT_EQ(netbird->text(), "");
    EXPECT_EQ(netbird->placeholderText(), "Netbird CLI path");
    EXPECT_TRUE(settings().allKeys().isEmpty());
    EXPECT_TRUE(coordinator->callsOf("setBinaryPath").empty());
    EXPECT_EQ(login->enables + login->disables, 0);
}

TEST_F(SettingsViewTest, EveryKeystrokeWritesTheKeyAndHandsThePathOver) {
    auto view = makeView();
    auto* field = child<QLineEdit>(*view, "binaryPath.netbird");
    field->setFocus();
    const QString typed = "/opt/n";
    std::vector<std::string> expected;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(field, typed[i].toLatin1());
        EXPECT_EQ(settings().value("meshvpn.binaryPath.netbird").toString(), typed.left(i + 1));
        expected.push_back("netbird=" + typed.left(i + 1).toStdString());
    }
    std::vector<std::string> handed;
    for (const auto& call : coordinator->callsOf("setBinaryPath")) handed.push_back(call.text);
    EXPECT_EQ(handed, expected);
    // Return does nothing further.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(coordinator->callsOf("setBinaryPath").size(), 6u);
    EXPECT_EQ(settings().allKeys(), QStringList{"meshvpn.binaryPath.netbird"});
}

TEST_F(SettingsViewTest, StoredPathsApplyOnEveryShowingAndAClearedFieldStaysOnTheDefault) {
    settings().setValue("meshvpn.binaryPath.netbird", "/opt/netbird");
    coordinator->binaryPaths = {{"netbird", "/usr/bin/netbird"}};
    auto view = makeView();
    auto* field = child<QLineEdit>(*view, "binaryPath.netbird");
    EXPECT_EQ(field->text(), "/opt/netbird");
    ASSERT_EQ(coordinator->callsOf("setBinaryPath").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("setBinaryPath")[0].text, "netbird=/opt/netbird");

    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(settings().contains("meshvpn.binaryPath.netbird"));
    EXPECT_EQ(settings().value("meshvpn.binaryPath.netbird").toString(), "");
    EXPECT_EQ(coordinator->callsOf("setBinaryPath").back().text, "netbird=");

    // Shown again: the stored empty text is applied anew, and the field keeps its placeholder
    // although the provider is back on its default location.
    view->hide();
    coordinator->calls.clear();
    view->present();
    EXPECT_EQ(field->text(), "");
    ASSERT_EQ(coordinator->callsOf("setBinaryPath").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("setBinaryPath")[0].text, "netbird=");
}

TEST_F(SettingsViewTest, DeviceCountsFollowTheListingsAndZeroTierHasNoTest) {
    auto view = makeView();
    auto* count = child<ui::Label>(*view, "deviceCount.tailscale");
    EXPECT_TRUE(count->isHidden());

    const std::pair<std::size_t, QString> cases[] = {
        {1, "1 device found"}, {0, "0 devices found"}, {2, "2 devices found"}};
    for (const auto& [n, text] : cases) {
        coordinator->devices["tailscale"] = std::vector<MeshVPNDevice>(n, MeshVPNDevice{"peer", {"100.64.0.1"}, true});
        publish();
        EXPECT_TRUE(count->isVisible());
        EXPECT_EQ(count->text(), text);
    }

    QTest::mouseClick(child<ui::PushButton>(*view, "testDevices.netbird"), Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("refreshDevices").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("refreshDevices")[0].text, "netbird");

    EXPECT_EQ(view->findChild<ui::PushButton*>("testDevices.zerotier"), nullptr);
    EXPECT_EQ(child<ui::Label>(*view, "noDeviceList.zerotier")->text(),
              "No automatic device list for ZeroTier — paste the device's IP directly in Add Device.");
}

TEST_F(SettingsViewTest, AboutShowsUpToDateOnlyAfterASuccessfulCheckAndOffersAnUpdate) {
    auto view = makeView();
    auto* get = child<ui::PushButton>(*view, "getUpdate");
    auto* upToDate = child<ui::Label>(*view, "upToDate");
    EXPECT_TRUE(get->isHidden());
    EXPECT_TRUE(upToDate->isHidden());

    updates->checkedSuccessfully = true;
    updates->publish();
    EXPECT_TRUE(get->isHidden());
    EXPECT_TRUE(upToDate->isVisible());

    updates->update =
        UpdateChecker::Update{"1.2.0", "https://orvanta.example/download/1.2.0", "https://orvanta.example/notes"};
    updates->publish();
    EXPECT_TRUE(get->isVisible());
    EXPECT_TRUE(upToDate->isHidden());
    EXPECT_EQ(get->text(), "Get 1.2.0");
    QTest::mouseClick(get, Qt::LeftButton);
    EXPECT_EQ(desktop->openedLinks, std::vector<std::string>{"https://orvanta.example/download/1.2.0"});
}

TEST_F(SettingsViewTest, AFailingLaunchAtLoginSwitchShowsTheErrorAndRevertsOnce) {
    struct Case {
        const char* name;
        bool disableFails;
        const char* banner;
    };
    for (const Case& c : {Case{"disable succeeds", false, "Could not register: Permission denied"},
                          Case{"disable fails too", true, "Could not unregister: Input/output error"}}) {
        SCOPED_TRACE(c.name);
        *login = LoginItem{};
        login->enableFails = true;
        login->disableFails = c.disableFails;
        auto view = makeView();
        auto* box = child<QCheckBox>(*view, "launchAtLogin");
        EXPECT_FALSE(box->isChecked());

        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(login->enables, 1);
        EXPECT_EQ(login->disables, 1);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(view->errorMessage(), QString(c.banner));
        EXPECT_TRUE(child<QWidget>(*view, "errorBanner")->isVisible());
    }
}

TEST_F(SettingsViewTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    const auto entry = folder / "config" / "autostart" / LaunchAtLogin::entryFileName();
    auto view = std::make_unique<ui::SettingsView>(*model, *updates, *desktop);
    view->present();
    auto* box = child<QCheckBox>(*view, "launchAtLogin");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(view->errorMessage(), std::nullopt);

    // Opened anew, the box shows the stored state without switching anything.
    auto reopened = std::make_unique<ui::SettingsView>(*model, *updates, *desktop);
    reopened->present();
    EXPECT_TRUE(child<QCheckBox>(*reopened, "launchAtLogin")->isChecked());
    QTest::mouseClick(child<QCheckBox>(*reopened, "launchAtLogin"), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(SettingsViewTest, ProfilesListWithDividersAndDeleteTheStoredProfileAtOnce) {
    auto view = makeView();
    EXPECT_EQ(child<ui::Label>(*view, "noSavedDevices")->text(), "No saved devices.");

    coordinator->storedProfiles = {profile("Alpha", "a.local"), profile("Beta", "b.local"),
                                   profile("Gamma", "c.local")};
    publish();
    EXPECT_EQ(view->findChildren<QWidget*>("profileRow").size(), 3);
    EXPECT_EQ(view->findChildren<ui::Divider*>().size(), 2);
    EXPECT_EQ(view->findChildren<ui::Label*>("noSavedDevices").size(), 0);
    const auto labels = view->findChildren<QWidget*>("profileRow").at(0)->findChildren<ui::Label*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1]->text(), QString::fromUtf8("55000\u201358000"));

    // The profile as stored when pressed goes to the coordinator->
    coordinator->storedProfiles[1].remotePairingPort = 49152;
    auto* trash = view->findChildren<QWidget*>("profileRow").at(1)->findChild<ui::PlainButton*>("deleteProfile");
    QTest::mouseClick(trash, Qt::LeftButton);
    ASSERT_EQ(coordinator->callsOf("deleteProfile").size(), 1u);
    EXPECT_EQ(coordinator->callsOf("deleteProfile")[0].profile, coordinator->storedProfiles[1]);

    coordinator->storedProfiles.clear();
    publish();
    EXPECT_TRUE(processUntil([&] { return view->findChildren<QWidget*>("profileRow").isEmpty(); }));
    EXPECT_EQ(child<ui::Label>(*view, "noSavedDevices")->text(), "No saved devices.");
}

TEST_F(SettingsViewTest, ADiagnosticsTextShowsInTheBannerAndSuccessLeavesItAsItWas) {
    auto view = makeView();
    auto* send = child<ui::PushButton>(*view, "sendDiagnostics");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(coordinator->callsOf("sendDiagnosticsToSupport").size(), 1u);
    EXPECT_EQ(view->errorMessage(), std::nullopt);
    EXPECT_TRUE(child<QWidget>(*view, "errorBanner")->isHidden());

    coordinator->sendResult = "Mail composer unavailable — zip revealed in the file manager.";
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(view->errorMessage(), QString::fromStdString(*coordinator->sendResult));
    EXPECT_EQ(child<ui::Label>(*view, "errorMessage")->text(), QString::fromStdString(*coordinator->sendResult));

    coordinator->sendResult.reset();
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(view->errorMessage(), QString("Mail composer unavailable — zip revealed in the file manager."));
}

}  // namespace

namespace {

TEST_F(SettingsViewTest, OpensWhollyOnAScreenAndStaysWhereTheUserPutsItWhileThatIsOnOne) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto view = makeView();
    EXPECT_TRUE(area.contains(view->frameGeometry())) << "first shown on the screen";

    // Moved by the user within the screen, closed and opened again: where it was.
    view->close();
    view->move(area.topLeft() + QPoint(10, 10));
    view->present();
    EXPECT_EQ(view->pos(), area.topLeft() + QPoint(10, 10));

    // Left hanging off the screen (a screen unplugged meanwhile): back on one.
    view->close();
    view->move(area.right() - 50, area.bottom() - 50);
    view->present();
    EXPECT_TRUE(area.contains(view->frameGeometry()));
}

}  // namespace
