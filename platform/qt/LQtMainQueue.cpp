/*
 * Pairs a mutex-guarded task list with a pipe whose bytes only signal that work may be waiting.
 * Post appends, then writes a byte; the notifier on the read end calls RunTasks, which empties the
 * pipe and runs tasks until the list is empty.
 */
#include "platform/qt/LQtMainQueue.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

LQtMainQueue::LQtMainQueue() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = ends[0];
        wakeWrite_ = ends[1];
        notifier_ = std::make_unique<QSocketNotifier>(wakeRead_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { RunTasks(); });
    }
}

LQtMainQueue::~LQtMainQueue() {
    notifier_.reset();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void LQtMainQueue::Wake() {
    const char byte = 1;
    // A full pipe already holds a wake-up: nothing is lost.
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
}

void LQtMainQueue::Post(LMainQueueWork work) {
    if (!work) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        tasks_.push_back(std::move(work));
    }
    Wake();
}

void LQtMainQueue::RunTasks() {
    char bytes[256];
    // Drained before the list is looked at, so a post arriving later leaves a fresh byte. The read
    // end is non-blocking, which ends the loop at an empty pipe.
    while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
    for (;;) {
        LMainQueueWork task;
        bool more = false;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            more = !tasks_.empty();
        }
        // A task may run a nested event loop: it must see the others waiting.
        if (more) Wake();
        // Run without the lock, so a task may itself call Post.
        task();
    }
}
