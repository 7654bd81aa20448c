#pragma once

class QWidget;

namespace orvanta::ui {

// What the designed window chrome comes to under a window manager that draws the title bar
// (title, close, minimise and zoom are its own): no toolbar, the content below the title
// bar, and the window's background, menu bar included, in the opaque window fill.
class ClassicWindowChrome {
public:
    // Paints `window`'s background in the window fill of the application's palette now;
    // call again when the palette changes.
    static void apply(QWidget* window);
};

}  // namespace orvanta::ui
