#pragma once
// LManualMainQueue: a main queue without an event loop. Posted tasks wait
// until the main thread calls RunPending; a PostAndWait from another thread
// blocks until then. Safe from any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/threads/LMainQueue.h"

class LManualMainQueue final : public LMainQueue {
public:
    void Post(std::function<void()> task) override;
    void PostAndWait(std::function<void()> task) override;

    // Runs the tasks queued so far and those they post, in order; answers how
    // many ran. Main thread only.
    std::size_t RunPending();
    std::size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ran_;
    std::deque<std::function<void()>> tasks_;
    unsigned long long finished_ = 0;  // tasks run so far
    unsigned long long queued_ = 0;    // tasks queued so far
};
