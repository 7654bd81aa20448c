#include "ui/mainwindow/ClassicWindowChrome.h"

#include "ui/design/Colors.h"

#include <QGuiApplication>
#include <QWidget>

namespace orvanta::ui {

void ClassicWindowChrome::apply(QWidget* window) {
    if (!window) return;
    const QColor fill = windowFill(QGuiApplication::palette());
    QPalette palette = window->palette();
    if (window->autoFillBackground() && palette.color(QPalette::Window) == fill) return;
    palette.setColor(QPalette::Window, fill);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

}  // namespace orvanta::ui
