#include "ui/desktop/QtDesktopServices.h"

#include "logging/AppLogStore.h"
#include "platform/Subprocess.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInRecord.h"
#include "support/TestSupport.h"
#include "ui/entry/QtMainQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

bool processEventsUntil(const std::function<bool()>& predicate, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return predicate();
}

// Takes the links QDesktopServices would hand to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// A file manager on the bus: records what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

// A D-Bus daemon of the test's own, listening in a temporary folder, with no services to
// start on demand: what answers on it is what the test registers.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) {
        const auto socket = folder / "bus";
        address_ = "unix:path=" + socket.string();
        const auto config = folder / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>"
                              << address_
                              << "</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow send_destination=\"*\"/><allow "
                                 "receive_sender=\"*\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>\n";
        // The socket file appears at bind(), a moment before the daemon listens on it: the
        // address it prints once listening is the sign that clients can connect.
        auto listening = std::make_shared<std::atomic<bool>>(false);
        Subprocess::Options options;
        options.standardOutput = Subprocess::Output::stream;
        options.onOutput = [listening](const std::string& chunk) {
            if (chunk.find('\n') != std::string::npos) *listening = true;
        };
        daemon_ = Subprocess::launch(
            "/usr/bin/dbus-daemon",
            {"--config-file=" + config.string(), "--nofork", "--nopidfile", "--nosyslog", "--print-address"},
            std::move(options));
        processEventsUntil([&] { return listening->load(); }, 20000);
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_->terminate();
        daemon_->waitUntilExit();
    }

    // A new connection of its own to the bus.
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(QString::fromStdString(address_), name);
    }

private:
    std::string address_;
    std::unique_ptr<Subprocess> daemon_;
    QStringList names_;
};

class QtDesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::install(std::make_shared<ui::QtMainQueue>(&app));
        for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, &opened, "open");
        std::filesystem::create_directories(runs);
        environment.set("ORVANTA_XDG_EMAIL_RUNS", runs);
    }
    void TearDown() override {
        for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
        MainQueue::uninstall();
    }

    // The arguments of every composer run, in order.
    std::vector<std::vector<std::string>> composerRuns() const {
        std::vector<std::vector<std::string>> result;
        for (int n = 0; std::filesystem::exists(runs / ("run-" + std::to_string(n))); ++n) {
            result.push_back(test::nulEndedFields(runs / ("run-" + std::to_string(n))));
        }
        return result;
    }

    ui::QtDesktopServices::Options withStandIn() const {
        ui::QtDesktopServices::Options options;
        options.mailComposer = test::toolPath("xdg-email");
        // Long enough for a loaded machine to start the stand-in and see it end.
        options.composerAnswerWait = std::chrono::seconds(30);
        options.bus = QDBusConnection(QStringLiteral("orvanta-test-no-bus"));  // never connected
        return options;
    }

    std::filesystem::path makeFile(const std::string& name) const {
        const auto path = temp / name;
        std::ofstream(path) << "x";
        return path;
    }

    int argc = 1;
    char name[9] = "ui_tests";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    test::TemporaryDirectory temp;
    std::filesystem::path runs = temp / "runs";
    test::ScopedEnvironment environment;
    OpenedUrls opened;
};

TEST_F(QtDesktopServicesTest, ComposerGetsRecipientsSubjectBodyAndAttachmentAsSeparateArguments) {
    ui::QtDesktopServices desktop(withStandIn());
    const auto archive = makeFile("diagnostics.zip");
    const MailDraft draft{{"-support@orvanta.example"},
                          "Orvanta Diagnostics",
                          {std::string("Hello;\n$(touch /tmp/x) 'quoted'"), archive}};

    ASSERT_TRUE(desktop.hasMailComposer());
    EXPECT_TRUE(desktop.canComposeMail(draft));
    EXPECT_TRUE(desktop.composeMail(draft));
    EXPECT_EQ(composerRuns(), (std::vector<std::vector<std::string>>{
                                  {"--utf8", "--to", "-support@orvanta.example", "--subject", "Orvanta Diagnostics",
                                   "--body", "Hello;\n$(touch /tmp/x) 'quoted'", "--attach", archive.string()}}));
}

TEST_F(QtDesktopServicesTest, ComposerOutcomes) {
    const auto archive = makeFile("diagnostics.zip");
    const MailDraft withArchive{{"support@orvanta.example"}, "S", {std::string("Body"), archive}};
    const MailDraft missingFile{{"support@orvanta.example"}, "S", {std::string("Body"), temp / "gone.zip"}};

    struct Case {
        const char* name;
        const char* exitStatus;
        bool started;
    };
    for (const Case& c : {Case{"exits 0", "0", true}, Case{"fails", "3", false}}) {
        SCOPED_TRACE(c.name);
        environment.set("ORVANTA_XDG_EMAIL_EXIT", c.exitStatus);
        ui::QtDesktopServices desktop(withStandIn());
        EXPECT_EQ(desktop.composeMail(withArchive), c.started);
    }

    // A mail program in the foreground keeps the composer running: that is a start.
    environment.unset("ORVANTA_XDG_EMAIL_EXIT");
    const auto pidFile = temp / "held.pid";
    environment.set("ORVANTA_XDG_EMAIL_HOLD", pidFile);
    auto options = withStandIn();
    options.composerAnswerWait = 300ms;
    ui::QtDesktopServices holding(options);
    EXPECT_TRUE(holding.composeMail(withArchive));
    ASSERT_TRUE(processEventsUntil([&] { return !test::readFile(pidFile).empty(); }));
    ::kill(std::stoi(test::readFile(pidFile)), SIGTERM);
    environment.unset("ORVANTA_XDG_EMAIL_HOLD");

    ui::QtDesktopServices desktop(withStandIn());
    EXPECT_FALSE(desktop.canComposeMail(missingFile));

    auto missing = withStandIn();
    missing.mailComposer = (temp / "no-xdg-email").string();
    ui::QtDesktopServices none(missing);
    EXPECT_FALSE(none.hasMailComposer());
    EXPECT_FALSE(none.canComposeMail(withArchive));
    EXPECT_FALSE(none.composeMail(withArchive));
}

TEST_F(QtDesktopServicesTest, LogStoreFallsBackToBodyAndRevealWhenTheComposerCannotAttach) {
    environment.set("ORVANTA_XDG_EMAIL_ATTACH_EXIT", "3");
    auto desktop = std::make_shared<ui::QtDesktopServices>(withStandIn());
    AppLogStore::Options options;
    options.folder = temp / "Orvanta";
    options.desktop = desktop;
    options.temporaryFolder = temp.path();
    options.supportMailbox = "support@orvanta.example";
    auto store = std::make_shared<AppLogStore>(options);

    EXPECT_EQ(store->sendToSupport("HEADER", "Body"),
              "Couldn't attach the zip automatically — file revealed in the file manager.");
    const auto runs = composerRuns();
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 9u);
    EXPECT_EQ(runs[0][7], "--attach");
    const std::filesystem::path archive = runs[0][8];
    EXPECT_EQ(runs[1], (std::vector<std::string>{"--utf8", "--to", "support@orvanta.example", "--subject",
                                                 "Orvanta Diagnostics", "--body",
                                                 "Body\n\n(Attachment could not be added automatically — zip is "
                                                 "selected in the file manager:\n" +
                                                     archive.string() + ")"}));
    // No file manager on the bus: the archive's folder opens.
    const QList<QUrl> folder{QUrl::fromLocalFile(QString::fromStdString(archive.parent_path().string()))};
    EXPECT_EQ(opened.urls, folder);
}

TEST_F(QtDesktopServicesTest, RevealAsksTheFileManagerOnTheBusElseOpensTheFolders) {
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "no dbus-daemon on this machine";
    PrivateBus bus(temp.path());
    const auto first = makeFile("a b.zip");
    const auto second = makeFile("c.log");

    // Nobody owns the file manager's name yet: the error answer opens the folder, once.
    auto options = withStandIn();
    options.bus = bus.connect("orvanta-test-client");
    ASSERT_TRUE(options.bus->isConnected());
    ui::QtDesktopServices desktop(options);
    desktop.revealInFileViewer({first, second});
    ASSERT_TRUE(processEventsUntil([&] { return !opened.urls.isEmpty(); }, 20000));
    const QList<QUrl> folder{QUrl::fromLocalFile(QString::fromStdString(temp.path().string()))};
    EXPECT_EQ(opened.urls, folder);

    FakeFileManager fileManager;
    QDBusConnection service = bus.connect("orvanta-test-file-manager");
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    opened.urls.clear();
    desktop.revealInFileViewer({first, second});
    ASSERT_TRUE(processEventsUntil([&] { return !fileManager.shown.isEmpty(); }, 20000));
    const QStringList uris{"file://" + QString::fromStdString(temp.path().string()) + "/a%20b.zip",
                           "file://" + QString::fromStdString(second.string())};
    EXPECT_EQ(fileManager.shown, QList<QStringList>{uris});
    processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(QtDesktopServicesTest, LinksOpenWithTheirHandlerAndMalformedOnesAreRefused) {
    ui::QtDesktopServices desktop(withStandIn());
    EXPECT_TRUE(desktop.openLink("https://orvanta.example/download?v=1.2"));
    EXPECT_TRUE(desktop.openLink("mailto:support@orvanta.example?subject=Orvanta%20Diagnostics"));
    EXPECT_FALSE(desktop.openLink("not a link"));
    EXPECT_FALSE(desktop.openLink("https://exa mple.com"));
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl("https://orvanta.example/download?v=1.2"),
                                        QUrl("mailto:support@orvanta.example?subject=Orvanta%20Diagnostics")}));
}

}  // namespace

#include "QtDesktopServicesTest.moc"
