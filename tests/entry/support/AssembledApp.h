#pragma once

#include "support/ScopedEnvironment.h"
#include "ui/entry/OrvantaApp.h"
#include "ui/mainwindow/MainWindowView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orvanta::test {

// The assembled application in this process on Qt's offscreen platform, with its own
// coordinator and stand-ins for the tools Linux has nothing behind, driven through its
// widgets as a user would. Only how the sheet finds the phone (the dns-sd it runs) is the
// test's to choose; the test sets anything else it needs in `environment` beforehand.
class AssembledApp {
public:
    // Files the stand-ins read go into `folder`; every wait lasts up to `waitMs`.
    AssembledApp(ScopedEnvironment& environment, const std::filesystem::path& folder,
                 const std::filesystem::path& dnsSd, int waitMs);
    ~AssembledApp();
    AssembledApp(const AssembledApp&) = delete;
    AssembledApp& operator=(const AssembledApp&) = delete;

    ui::OrvantaApp& app() { return *app_; }
    ui::MainWindowView* view() { return qobject_cast<ui::MainWindowView*>(app_->mainWindow()->centralWidget()); }

    // Runs the event loop until the condition holds or the wait (by default the app's) ends.
    bool processUntil(const std::function<bool()>& condition, int timeoutMs = 0);

    // Add device: opens the sheet, picks the one service it captures and the Tailscale peer
    // "phone", names the device and saves it, until the coordinator holds the profile.
    ::testing::AssertionResult addPhoneThroughSheet(const std::string& displayName);

    // Selects the profile's row and flips its detail pane's switch, until its bridge is on.
    ::testing::AssertionResult switchBridgeOn(const std::string& profileID, int timeoutMs = 0);

private:
    int waitMs_;
    int argc_ = 1;
    char name_[16] = "entry_net_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<ui::OrvantaApp> app_;
};

// The named child of root, a test failure when there is none.
template <class T>
T* child(QWidget* root, const QString& name) {
    auto* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

}  // namespace orvanta::test
