#pragma once
// The main queue over Qt's event loop. Tasks wait in a queue of our own,
// guarded by a standard mutex; a post wakes the main thread through a pipe
// that a socket notifier of the event loop watches, so no Qt object is
// touched off the main thread and thread checkers see every hand-over. The
// main thread runs the tasks oldest first, one at a time, so they keep their
// posting order even when one of them starts a nested event loop (a modal
// run) that runs later ones meanwhile. Make it on the main thread, with a
// QApplication.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/threads/LMainQueue.h"

class QSocketNotifier;

class LQtMainQueue final : public LMainQueue {
public:
    LQtMainQueue();
    ~LQtMainQueue() override;
    LQtMainQueue(const LQtMainQueue&) = delete;
    LQtMainQueue& operator=(const LQtMainQueue&) = delete;

    void Post(LMainQueueWork work) override;

private:
    void Wake();
    void RunTasks();

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::mutex mutex_;
    std::deque<LMainQueueWork> tasks_;
};
