#include "platform/qt/LQtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <utility>

LQtMainQueue::LQtMainQueue() : receiver_(std::make_unique<QObject>()) {}

LQtMainQueue::~LQtMainQueue() = default;

void LQtMainQueue::Post(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        tasks_.push_back(std::move(task));
    }
    QMetaObject::invokeMethod(receiver_.get(), [this] { RunOne(); }, Qt::QueuedConnection);
}

void LQtMainQueue::PostAndWait(std::function<void()> task) {
    if (!task) return;
    if (LIsMainThread()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        task();
        std::lock_guard<std::mutex> hold(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> hold(doneMutex);
    doneSignal.wait(hold, [&] { return done; });
}

void LQtMainQueue::RunOne() {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
}
