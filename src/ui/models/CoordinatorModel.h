#pragma once

#include "app/AppCoordinatorInterface.h"
#include "platform/Subscription.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <string>

namespace orvanta::ui {

// The coordinator for Qt views: holds the subscription to its published state (which
// includes the log store's user lines) and emits changed() after each change, on the GUI
// thread. Views read the state here and call the coordinator's operations directly. The
// coordinator must outlive the model.
class CoordinatorModel : public QObject {
    Q_OBJECT
public:
    explicit CoordinatorModel(AppCoordinatorInterface& coordinator, QObject* parent = nullptr);

    AppCoordinatorInterface& coordinator() const { return coordinator_; }

    const std::vector<DeviceProfile>& profiles() const { return coordinator_.profiles(); }
    // The stored profile with this id as it is now (the first, should two share one).
    std::optional<DeviceProfile> profile(const std::string& id) const;
    // A profile's status; off when it has none.
    BridgeStatus status(const std::string& profileID) const { return coordinator_.status(profileID); }
    BridgeStatus overallStatus() const { return coordinator_.overallStatus(); }
    // The log store's user lines, oldest first.
    QStringList userLines() const;

signals:
    void changed();

private:
    AppCoordinatorInterface& coordinator_;
    Subscription subscription_;
};

}  // namespace orvanta::ui
