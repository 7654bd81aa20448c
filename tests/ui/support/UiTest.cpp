#include "support/UiTest.h"

#include "support/SampleProfiles.h"
#include "ui/entry/QtMainQueue.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QStyleFactory>

namespace orvanta::test {

void UiTest::SetUp() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    MainQueue::install(std::make_shared<ui::QtMainQueue>(QApplication::instance()));
    coordinator = std::make_unique<FakeCoordinator>(folder.path(), desktop);
    model = std::make_unique<ui::CoordinatorModel>(*coordinator);
    updates = std::make_unique<FakeUpdateModel>();
}

void UiTest::TearDown() {
    // Views built by a test are gone by now; drop what they posted.
    QApplication::processEvents();
    updates.reset();
    model.reset();
    coordinator.reset();
    MainQueue::uninstall();
}

bool UiTest::processUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < timeout.count()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return predicate();
}

void UiTest::settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void UiTest::publish() {
    coordinator->publish();
    settle();
}

DeviceProfile UiTest::profile(const std::string& name, const std::string& host, const std::string& providerID) {
    return sampleProfile(name, host, providerID);
}

}  // namespace orvanta::test
