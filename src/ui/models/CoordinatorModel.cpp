#include "ui/models/CoordinatorModel.h"

#include "logging/AppLogStore.h"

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

QStringList CoordinatorModel::userLines() const {
    QStringList lines;
    const auto& stored = coordinator_.logs().userLines();
    lines.reserve(static_cast<qsizetype>(stored.size()));
    for (const auto& line : stored) lines << QString::fromStdString(line);
    return lines;
}

}  // namespace orvanta::ui
