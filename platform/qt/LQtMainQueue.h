#pragma once
// The main queue over Qt's event loop. Tasks wait in a queue of our own
// (guarded by a standard mutex, so thread checkers see the hand-over); each
// post wakes the main thread's event loop once, and each wake runs the oldest
// task, so tasks run in posting order even when one of them starts a nested
// event loop (a modal run). Make it on the main thread, with a QApplication.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/threads/LMainQueue.h"

class QObject;

class LQtMainQueue final : public LMainQueue {
public:
    LQtMainQueue();
    ~LQtMainQueue() override;
    LQtMainQueue(const LQtMainQueue&) = delete;
    LQtMainQueue& operator=(const LQtMainQueue&) = delete;

    void Post(std::function<void()> task) override;
    void PostAndWait(std::function<void()> task) override;

private:
    void RunOne();

    std::unique_ptr<QObject> receiver_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};
