/*
 * Holds tasks until RunPending takes them one at a time from the front and runs each without the
 * lock, so a task may post more and they run in the same call.
 */
#include "foundation/threads/LManualMainQueue.h"

#include <utility>

void LManualMainQueue::Post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> hold(mutex_);
    tasks_.push_back(std::move(task));
    ++queued_;
}

void LManualMainQueue::PostAndWait(std::function<void()> task) {
    if (!task) return;
    if (LIsMainThread()) {
        task();
        return;
    }
    std::unique_lock<std::mutex> hold(mutex_);
    tasks_.push_back(std::move(task));
    // Tasks run in queue order, so the count works as a ticket: with 5 run and 2 waiting, mine is
    // 8 and the wait ends when finished_ reaches 8.
    const unsigned long long mine = ++queued_;
    ran_.wait(hold, [&] { return finished_ >= mine; });
}

std::size_t LManualMainQueue::RunPending() {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ++count;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            ++finished_;
        }
        ran_.notify_all();
    }
    return count;
}

std::size_t LManualMainQueue::PendingCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return tasks_.size();
}
