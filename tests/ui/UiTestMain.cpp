// The ui tests' main: one QApplication for the process, on Qt's offscreen platform unless
// told otherwise, with the freedesktop icon theme where the machine has it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    return RUN_ALL_TESTS();
}
