#include "ui/models/CoordinatorModel.h"

#include "logging/AppLogStore.h"
#include "ui/models/StatusPresentation.h"

namespace orvanta::ui {

CoordinatorModel::CoordinatorModel(AppCoordinatorInterface& coordinator, QObject* parent)
    : QObject(parent), coordinator_(coordinator) {
    // Called on the main queue, which is the GUI thread.
    subscription_ = coordinator_.subscribe([this] { emit changed(); });
}

std::optional<DeviceProfile> CoordinatorModel::profile(const std::string& id) const {
    for (const auto& profile : coordinator_.profiles())
        if (profile.id() == id) return profile;
    return std::nullopt;
}

StatusLook CoordinatorModel::statusLook(const std::string& profileID) const {
    return StatusPresentation::of(status(profileID));
}

StatusLook CoordinatorModel::overallLook() const { return StatusPresentation::of(overallStatus()); }

QStringList CoordinatorModel::userLines() const {
    QStringList lines;
    const auto& stored = coordinator_.logs().userLines();
    lines.reserve(static_cast<qsizetype>(stored.size()));
    for (const auto& line : stored) lines << QString::fromStdString(line);
    return lines;
}

// Each operation below copies the stored profile first: the call may change the list it
// came from.

void CoordinatorModel::setBridgeRunning(const std::string& profileID, bool on) {
    const auto current = profile(profileID);
    if (!current) return;
    if (on)
        coordinator_.startBridge(*current, true);
    else
        coordinator_.stopBridge(*current);
}

void CoordinatorModel::diagnose(const std::string& profileID) {
    if (const auto current = profile(profileID)) coordinator_.diagnose(*current);
}

void CoordinatorModel::deleteProfile(const std::string& profileID) {
    if (const auto current = profile(profileID)) coordinator_.deleteProfile(*current);
}

void CoordinatorModel::rename(const std::string& profileID, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    auto current = profile(profileID);
    if (!current) return;
    current->displayName = trimmed.toStdString();
    coordinator_.saveProfile(*current, true);
}

void CoordinatorModel::clearUserLines() { coordinator_.logs().clearUserLines(); }

}  // namespace orvanta::ui
