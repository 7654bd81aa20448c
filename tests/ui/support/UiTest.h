#pragma once

#include "support/FakeCoordinator.h"
#include "support/FakeUpdateModel.h"
#include "support/RecordingDesktopServices.h"
#include "support/TestSupport.h"
#include "ui/models/CoordinatorModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orvanta::test {

// A view test on the GUI thread: an application of its own (Fusion style, the freedesktop
// icon theme where the machine has it) with the Qt main queue installed on it, a fake
// coordinator with its log store in a temporary folder and the one model the views are
// handed, an update model double and a recording desktop.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Qt's event loop until the predicate holds; false after the time-out.
    bool processUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs the posted work that is due now (the coordinator's publish included).
    void settle();
    // Publishes the fake coordinator's state and lets the views take it in.
    void publish();

    // A profile of the default draft with a host and provider.
    static DeviceProfile profile(const std::string& name, const std::string& host,
                                 const std::string& providerID = "tailscale");

    int argc = 1;
    char name[9] = "ui_tests";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    TemporaryDirectory folder;
    std::shared_ptr<RecordingDesktopServices> desktop = std::make_shared<RecordingDesktopServices>();
    std::unique_ptr<FakeCoordinator> coordinator;
    std::unique_ptr<ui::CoordinatorModel> model;
    std::unique_ptr<FakeUpdateModel> updates;
};

// The first descendant widget of `root` of type T for which the predicate holds.
template <typename T>
T* findWidget(QWidget* root, const std::function<bool(T*)>& predicate) {
    for (T* widget : root->findChildren<T*>())
        if (predicate(widget)) return widget;
    return nullptr;
}

}  // namespace orvanta::test
