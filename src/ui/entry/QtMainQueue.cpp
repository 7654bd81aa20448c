#include "ui/entry/QtMainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>

namespace orvanta::ui {

// Runs the oldest posted task for each event it receives, on the context's thread. The tasks
// wait here under a std::mutex rather than inside Qt's event: Qt locks its event queue inside
// Qt, which the thread sanitizer does not see, so a task carried by the event would read under
// it as a race with the thread that posted it. For the same reason the event itself is not read.
class QtMainQueueReceiver final : public QObject {
public:
    explicit QtMainQueueReceiver(QObject* parent) : QObject(parent) {}

    void push(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }

protected:
    void customEvent(QEvent*) override {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

QtMainQueue::QtMainQueue(QObject* context)
    : context_(context), receiver_(context ? new QtMainQueueReceiver(context) : nullptr) {}

void QtMainQueue::post(std::function<void()> task) {
    QtMainQueueReceiver* receiver = receiver_.data();
    if (!receiver) return;
    receiver->push(std::move(task));
    // One event per task, so tasks keep their place among the events posted by Qt.
    QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
}

void QtMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    QObject* context = context_.data();
    if (!context) return;
    // QTimer needs the GUI thread; hop there first when called from elsewhere. The task runs
    // only while the receiver, a child of the context, is there, so the context is too.
    post([context, delay, task = std::move(task)] { QTimer::singleShot(delay, context, [task] { task(); }); });
}

bool QtMainQueue::isCurrent() const {
    QObject* context = context_.data();
    return context && QThread::currentThread() == context->thread();
}

}  // namespace orvanta::ui
