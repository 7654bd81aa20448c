#include "ui/models/UpdateCheckerModel.h"

namespace orvanta::ui {

UpdateCheckerModel::UpdateCheckerModel(std::shared_ptr<UpdateChecker> checker, QObject* parent)
    : UpdateModel(parent), checker_(std::move(checker)) {
    subscription_ = checker_->subscribe([this] { emit changed(); });
}

}  // namespace orvanta::ui
