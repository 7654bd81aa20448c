#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <QPointer>

namespace orvanta::ui {

// The main queue on the Qt GUI thread: queued invocations (FIFO) and single-shot timers.
class QtMainQueue final : public MainQueueExecutor {
public:
    explicit QtMainQueue(QObject* context);

    void post(std::function<void()> task) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
    bool isCurrent() const override;

private:
    QPointer<QObject> context_;
};

}  // namespace orvanta::ui
