#pragma once

#include <QMainWindow>

#include <functional>

namespace orvanta::ui {

// One window of the main window group: the main window's content under a menu bar that
// stands in for the designed platform's application menu ("Settings…", "Quit Orvanta"), so
// that a desktop with no tray still reaches both. Deleted when closed; the app opens a new
// one when asked again.
class MainWindowScene final : public QMainWindow {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    MainWindowScene(QWidget* content, Actions actions);

signals:
    // The content appeared: once per window, when it is first shown.
    void contentAppeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool appeared_ = false;
};

}  // namespace orvanta::ui
