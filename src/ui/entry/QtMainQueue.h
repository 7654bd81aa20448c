#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <QPointer>

namespace orvanta::ui {

class QtMainQueueReceiver;

// The main queue on the Qt GUI thread: posted tasks (FIFO) and single-shot timers.
class QtMainQueue final : public MainQueueExecutor {
public:
    // Must be made on the context's thread, where the tasks run.
    explicit QtMainQueue(QObject* context);

    void post(std::function<void()> task) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
    bool isCurrent() const override;

private:
    QPointer<QObject> context_;
    QPointer<QtMainQueueReceiver> receiver_;  // a child of the context: gone with it
};

}  // namespace orvanta::ui
