#pragma once

// Scenes for scripts/screenshots. Each view folder keeps its scenes in a file of its own
// here (MainWindowScenes.cpp, ...) and registers them with ORVANTA_SCENE; the tool renders
// every scene in light and dark to build/screenshots/<name>-light.png and -dark.png.
//
//   ORVANTA_SCENE("detail-pairing", QSize(640, 900), [](SceneContext& context) -> QWidget* {
//       context.coordinator.storedProfiles = {...};
//       context.publish();
//       return new ProfileDetailView(...);
//   });

#include "support/FakeCoordinator.h"
#include "support/FakeUpdateModel.h"
#include "support/RecordingDesktopServices.h"
#include "ui/models/CoordinatorModel.h"

#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::screenshots {

// What a scene builds its view from; made afresh for each picture.
struct SceneContext {
    std::filesystem::path folder;  // a private temporary folder for this picture
    test::FakeCoordinator& coordinator;
    ui::CoordinatorModel& model;  // the views' door to the coordinator, as the app hands it
    test::FakeUpdateModel& updates;
    std::shared_ptr<test::RecordingDesktopServices> desktop;
    // Publishes the coordinator's state and runs the posted work.
    std::function<void()> publish;
};

struct Scene {
    std::string name;
    QSize size;  // the window's size, the picture's too; QSize() for the widget's own size
    // Returns the top-level widget to render; the tool owns and deletes it.
    std::function<QWidget*(SceneContext&)> build;
    // Runs once the widget is shown and settled: open a popup, show a tooltip, scroll.
    std::function<void(QWidget*)> shown = {};
    // A picture of the screen around the window instead of the widget alone: the title bar
    // the window manager draws, and popups, tooltips and dialogs, which are windows of their
    // own, are in it. `margin` pixels of screen are kept around the window's frame.
    bool screen = false;
    int margin = 0;
};

// Every registered scene, in registration order within a file.
std::vector<Scene>& scenes();

struct SceneRegistration {
    explicit SceneRegistration(Scene scene) { scenes().push_back(std::move(scene)); }
};

#define ORVANTA_SCENE_CONCAT2(a, b) a##b
#define ORVANTA_SCENE_CONCAT(a, b) ORVANTA_SCENE_CONCAT2(a, b)
#define ORVANTA_SCENE(name, size, ...)                                           \
    static const ::orvanta::screenshots::SceneRegistration ORVANTA_SCENE_CONCAT( \
        sceneAt, __LINE__)(::orvanta::screenshots::Scene{name, size, __VA_ARGS__})

}  // namespace orvanta::screenshots
