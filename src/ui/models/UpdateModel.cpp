#include "ui/models/UpdateModel.h"

namespace orvanta::ui {

UpdateModel::UpdateModel(QObject* parent) : QObject(parent) {}

UpdateModel::~UpdateModel() = default;

}  // namespace orvanta::ui
