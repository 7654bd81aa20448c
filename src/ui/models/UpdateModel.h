#pragma once

#include "app/UpdateChecker.h"

#include <QObject>

#include <optional>

namespace orvanta::ui {

// The update on offer, for Qt views: emits changed() after the update checker published a
// change. UpdateCheckerModel wraps the real checker; view tests use a double.
class UpdateModel : public QObject {
    Q_OBJECT
public:
    explicit UpdateModel(QObject* parent = nullptr);
    ~UpdateModel() override;

    virtual std::optional<UpdateChecker::Update> available() const = 0;
    virtual bool hasCheckedSuccessfully() const = 0;

signals:
    void changed();
};

}  // namespace orvanta::ui
