#pragma once

#include "ui/models/UpdateModel.h"

#include <optional>

namespace orvanta::test {

// The update checker's Qt model with state the test sets; publish() emits changed().
class FakeUpdateModel : public ui::UpdateModel {
    Q_OBJECT
public:
    using ui::UpdateModel::UpdateModel;

    std::optional<UpdateChecker::Update> update;
    bool checkedSuccessfully = false;

    std::optional<UpdateChecker::Update> available() const override { return update; }
    bool hasCheckedSuccessfully() const override { return checkedSuccessfully; }
    void publish() { emit changed(); }
};

}  // namespace orvanta::test
