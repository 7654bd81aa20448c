// Renders every registered scene in light and dark to PNG files, for people to look at.
// Usage: orvanta_screenshots OUTPUT_FOLDER [NAME_FILTER]
#include "screenshots/Scene.h"

#include "platform/MainQueue.h"
#include "support/TestSupport.h"
#include "ui/entry/QtMainQueue.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace orvanta::screenshots {

std::vector<Scene>& scenes() {
    static std::vector<Scene> all;
    return all;
}

namespace {

QPalette lightPalette() {
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(60, 60, 60));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::ToolTipBase, QColor(50, 50, 50));
    palette.setColor(QPalette::ToolTipText, QColor(235, 235, 235));
    palette.setColor(QPalette::PlaceholderText, QColor(235, 235, 235, 110));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Midlight, QColor(65, 65, 65));
    palette.setColor(QPalette::Mid, QColor(50, 50, 50));
    palette.setColor(QPalette::Dark, QColor(25, 25, 25));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(235, 235, 235, 100));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(235, 235, 235, 100));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(235, 235, 235, 100));
    return palette;
}

void processFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool render(const Scene& scene, const char* theme, const std::filesystem::path& output) {
    test::TemporaryDirectory folder;
    auto desktop = std::make_shared<test::RecordingDesktopServices>();
    test::FakeCoordinator coordinator(folder.path(), desktop);
    ui::CoordinatorModel model(coordinator);
    test::FakeUpdateModel updates;
    SceneContext context{folder.path(), coordinator, model, updates, desktop, [&] {
                             coordinator.publish();
                             processFor(20);
                         }};
    std::unique_ptr<QWidget> widget(scene.build(context));
    if (!widget) return false;
    if (scene.size.isValid())
        widget->resize(scene.size);
    else
        widget->adjustSize();
    widget->show();
    // Let layouts settle, delayed work (a first-paint key press) run and the window map.
    const QPointer<QWidget> alive = widget.get();
    processFor(250);
    if (scene.shown) {
        scene.shown(widget.get());
        processFor(350);
    }
    const auto file = output / (scene.name + "-" + theme + ".png");
    if (alive && !widget->isVisible()) {
        widget->show();
        processFor(150);
    }
    if (!alive) {
        // It closed itself meanwhile (a dialog a window manager's focus change dismissed).
        (void)widget.release();
        std::printf("FAILED %s: the window closed before its picture\n", file.c_str());
        return false;
    }
    QPixmap picture;
    if (scene.screen) {
        // The frame the window manager put around it, the popups it opened and some screen.
        QScreen* screen = widget->screen();
        const QRect area = widget->frameGeometry()
                               .adjusted(-scene.margin, -scene.margin, scene.margin, scene.margin)
                               .intersected(screen->geometry());
        picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    } else {
        picture = widget->grab();
    }
    const bool saved = picture.save(QString::fromStdString(file.string()));
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.c_str());
    std::fflush(stdout);
    widget.reset();
    processFor(20);
    return saved;
}

}  // namespace
}  // namespace orvanta::screenshots

int main(int argc, char** argv) {
    using namespace orvanta;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [NAME_FILTER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::string filter = argc > 2 ? argv[2] : "";
    std::filesystem::create_directories(output);

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    MainQueue::install(std::make_shared<ui::QtMainQueue>(&app));
    // The pointer in the screen's far corner, so no picture shows a control under it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen->geometry().bottomRight());

    int failures = 0;
    for (const auto& [theme, palette] :
         {std::pair{"light", screenshots::lightPalette()}, std::pair{"dark", screenshots::darkPalette()}}) {
        QApplication::setPalette(palette);
        for (const auto& scene : screenshots::scenes()) {
            if (!filter.empty() && scene.name.find(filter) == std::string::npos) continue;
            if (!screenshots::render(scene, theme, output)) ++failures;
        }
    }
    MainQueue::uninstall();
    return failures == 0 ? 0 : 1;
}
