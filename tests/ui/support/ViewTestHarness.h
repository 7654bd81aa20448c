#pragma once

#include "support/TestSupport.h"
#include "ui/QtMainQueue.h"
#include "ui/models/UpdateModel.h"
#include "ui/support/FakeCoordinator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

// The update on offer, as the test sets it; notify() tells the views.
class FakeUpdateModel : public ui::UpdateModel {
public:
    std::optional<UpdateChecker::Update> update;
    bool checked = false;

    std::optional<UpdateChecker::Update> available() const override { return update; }
    bool hasCheckedSuccessfully() const override { return checked; }
    void notify() { emit changed(); }
};

// Records the links, reveals and mails the views ask for.
class RecordingDesktop : public DesktopServices {
public:
    std::vector<std::string> links;
    bool hasMailComposer() override { return false; }
    bool canComposeMail(const MailDraft&) override { return false; }
    bool composeMail(const MailDraft&) override { return false; }
    void revealInFileViewer(const std::vector<std::filesystem::path>&) override {}
    bool openLink(const std::string& url) override {
        links.push_back(url);
        return true;
    }
};

// A Qt application on the test thread as the main queue, with the user's settings, config
// and data folders in a temporary folder, and doubles of the coordinator, the update
// checker and the desktop.
class ViewTest : public ::testing::Test {
protected:
    ViewTest() {
        ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((temp / "config").string()));
        MainQueue::install(std::make_shared<ui::QtMainQueue>(&app));
    }
    ~ViewTest() override { MainQueue::uninstall(); }

    // Runs Qt's event loop until the predicate holds; false after the time-out.
    static bool processEventsUntil(const std::function<bool()>& predicate, int milliseconds = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!predicate() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return predicate();
    }
    // Publishes the coordinator's state and lets the views take it.
    void publish() {
        coordinator.publish();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static QSettings settings() { return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta")); }

    TemporaryDirectory temp;
    int argc = 1;
    char name[9] = "ui_tests";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    FakeCoordinator coordinator{temp / "logs"};
    FakeUpdateModel updates;
    RecordingDesktop desktop;
};

}  // namespace orvanta::test
