#pragma once

#include "platform/Subscription.h"
#include "ui/models/UpdateModel.h"

#include <memory>

namespace orvanta::ui {

// The UpdateChecker's state as an UpdateModel; holds the checker and its subscription.
class UpdateCheckerModel : public UpdateModel {
    Q_OBJECT
public:
    explicit UpdateCheckerModel(std::shared_ptr<UpdateChecker> checker, QObject* parent = nullptr);

    std::optional<UpdateChecker::Update> available() const override { return checker_->available(); }
    bool hasCheckedSuccessfully() const override { return checker_->hasCheckedSuccessfully(); }
    UpdateChecker& checker() const { return *checker_; }

private:
    std::shared_ptr<UpdateChecker> checker_;
    Subscription subscription_;
};

}  // namespace orvanta::ui
