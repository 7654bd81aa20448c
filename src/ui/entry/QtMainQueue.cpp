#include "ui/entry/QtMainQueue.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace orvanta::ui {

QtMainQueue::QtMainQueue(QObject* context) : context_(context) {}

void QtMainQueue::post(std::function<void()> task) {
    QObject* context = context_.data();
    if (!context) return;
    QMetaObject::invokeMethod(
        context, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void QtMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    QObject* context = context_.data();
    if (!context) return;
    // QTimer needs the GUI thread; hop there first when called from elsewhere.
    QMetaObject::invokeMethod(
        context, [context, delay, task = std::move(task)] { QTimer::singleShot(delay, context, [task] { task(); }); },
        Qt::QueuedConnection);
}

bool QtMainQueue::isCurrent() const {
    QObject* context = context_.data();
    return context && QThread::currentThread() == context->thread();
}

}  // namespace orvanta::ui
