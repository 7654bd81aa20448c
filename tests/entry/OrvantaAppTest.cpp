// The application object with a stand-in coordinator: the launch task per shown main
// window, and the quit path.
#include "ui/entry/OrvantaApp.h"

#include "logging/AppLogStore.h"
#include "platform/MainQueue.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"
#include "ui/entry/QtMainQueue.h"
#include "ui/menubar/MenuBarPopup.h"
#include "ui/menubar/TrayContextMenu.h"
#include "ui/settings/SettingsView.h"
#include "ui/support/FakeCoordinator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace orvanta::ui {
namespace {

class OrvantaAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        MainQueue::install(std::make_shared<QtMainQueue>(application.get()));
    }
    void TearDown() override {
        app.reset();
        MainQueue::uninstall();
        application.reset();
    }

    // The app with the stand-in coordinator, logging into `folder`, and an update checker
    // that never polls.
    void makeApp(const std::filesystem::path& folder) {
        coordinator = std::make_shared<test::FakeCoordinator>(folder);
        UpdateChecker::Settings updates;
        updates.runningVersion = "0.0.0";
        app = std::make_unique<OrvantaApp>(OrvantaApp::Services{
            .desktop = nullptr, .coordinator = coordinator, .updateChecker = std::make_shared<UpdateChecker>(updates)});
    }

    bool processEventsUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
    // Runs everything already posted to the main queue.
    void drainMainQueue() {
        bool reached = false;
        MainQueue::post([&] { reached = true; });
        ASSERT_TRUE(processEventsUntil([&] { return reached; }));
    }
    std::size_t restores() const { return coordinator->callsOf("restorePersistedBridges").size(); }

    test::ScopedEnvironment environment;  // the death test's child starts within it
    int argc = 1;
    char name[16] = "entry_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    std::shared_ptr<test::FakeCoordinator> coordinator;
    std::unique_ptr<OrvantaApp> app;
    test::TemporaryDirectory folder;
};

TEST_F(OrvantaAppTest, TheLaunchTaskRunsOncePerShownMainWindow) {
    makeApp(folder.path());
    app->start();
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return restores() == 1; }));

    // Asked again while it is open: the same window comes to the front, no new task.
    auto* first = app->mainWindow();
    app->showMainWindow();
    drainMainQueue();
    EXPECT_EQ(app->mainWindow(), first);
    EXPECT_EQ(restores(), 1u);

    // Closed, the app keeps running; opened anew, the new window's task runs again.
    first->close();
    EXPECT_TRUE(processEventsUntil([&] { return app->mainWindow() == nullptr; }));
    app->showMainWindow();
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return restores() == 2; }));

    // A window closed before its content's task ran cancels that task.
    app->mainWindow()->close();
    ASSERT_TRUE(processEventsUntil([&] { return app->mainWindow() == nullptr; }));
    app->showMainWindow();
    app->mainWindow()->close();
    drainMainQueue();
    EXPECT_EQ(restores(), 2u);
}

TEST_F(OrvantaAppTest, SettingsOpensOneSettingsWindowFromTheMenuBar) {
    makeApp(folder.path());
    app->start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    EXPECT_EQ(app->settingsWindow(), nullptr);  // built when first asked for

    QTest::keyClick(app->mainWindow(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_NE(app->settingsWindow(), nullptr);
    EXPECT_TRUE(app->settingsWindow()->isVisible());
    SettingsView* const settings = app->settingsWindow();

    settings->close();
    QTest::keyClick(app->mainWindow(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(app->settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(OrvantaAppTest, TheTrayIconOpensItsWindowAndItsMenuLeadsBackToTheMainWindow) {
    makeApp(folder.path());
    app->start();
    ASSERT_TRUE(processEventsUntil([&] { return restores() == 1; }));
    app->mainWindow()->close();
    ASSERT_TRUE(processEventsUntil([&] { return app->mainWindow() == nullptr; }));

    emit app->menuBarExtra().clicked(QRect(400, 0, 24, 24));
    EXPECT_TRUE(processEventsUntil([&] { return app->menuBarPopup().isVisible(); }));

    ASSERT_EQ(app->menuBarExtra().trayIcon().contextMenu(), &app->trayMenu());
    QAction* open = nullptr;
    for (QAction* action : app->trayMenu().actions())
        if (action->text() == "Open Orvanta") open = action;
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_TRUE(processEventsUntil([&] { return restores() == 2; }));
}

// Ctrl+Q quits: the lines logged so far reach the file, and the process ends at once
// (in a child, as the quit path ends the process it runs in).
TEST_F(OrvantaAppTest, QuitOrvantaFlushesTheLogAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it logs into the parent's folder.
    if (!std::getenv("ORVANTA_QUIT_TEST_FOLDER")) environment.set("ORVANTA_QUIT_TEST_FOLDER", folder.path());
    const std::filesystem::path logFolder = std::getenv("ORVANTA_QUIT_TEST_FOLDER");
    EXPECT_EXIT(
        {
            makeApp(logFolder);
            app->start();
            if (!QTest::qWaitForWindowActive(app->mainWindow())) std::_Exit(4);
            // Enough lines that the log's queue is still writing when the key comes.
            for (int line = 0; line < 2000; ++line) coordinator->logs().diagnostic("line " + std::to_string(line));
            coordinator->logs().diagnostic("the last line before quitting");
            QTest::keyClick(app->mainWindow(), Qt::Key_Q, Qt::ControlModifier);
            std::_Exit(3);  // not reached when Ctrl+Q quit
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(test::readFile(logFolder / "diagnostics.log").find("the last line before quitting\n"), std::string::npos);
}

// The settings window is a window of its own: Ctrl+Q there quits as it does in the main window.
TEST_F(OrvantaAppTest, QuitAnswersCtrlQInTheSettingsWindowToo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!std::getenv("ORVANTA_SETTINGS_QUIT_FOLDER")) environment.set("ORVANTA_SETTINGS_QUIT_FOLDER", folder.path());
    const std::filesystem::path logFolder = std::getenv("ORVANTA_SETTINGS_QUIT_FOLDER");
    EXPECT_EXIT(
        {
            makeApp(logFolder);
            app->start();
            if (!QTest::qWaitForWindowActive(app->mainWindow())) std::_Exit(4);
            QTest::keyClick(app->mainWindow(), Qt::Key_Comma, Qt::ControlModifier);
            if (!app->settingsWindow() || !QTest::qWaitForWindowActive(app->settingsWindow())) std::_Exit(5);
            QTest::keyClick(app->settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
            std::_Exit(3);  // not reached when Ctrl+Q quit
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvanta::ui
