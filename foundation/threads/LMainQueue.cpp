/*
 * Routes posted work to the installed queue, or to a built-in one that LRunMainQueue empties.
 * Posts to the built-in queue gather in pending_ under mutex_; RunPending takes them all at once
 * and runs them unlocked. PostAndWait builds on Post, with a flag and a condition variable on the
 * waiter's stack.
 */
#include "foundation/threads/LMainQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Static initialisers run on the thread that starts the program.
const std::thread::id theMainThread = std::this_thread::get_id();

class LPendingMainQueue final : public LMainQueue {
public:
    void Post(LMainQueueWork work) override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            pending_.push_back(std::move(work));
        }
        changed_.notify_all();
    }

    int RunPending(int timeoutMs) {
        std::deque<LMainQueueWork> batch;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            auto ready = [&] { return !pending_.empty(); };
            if (timeoutMs < 0) {
                changed_.wait(hold, ready);
            } else {
                changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
            }
            // Takes the whole batch: with two pieces queued, of which the first posts a third,
            // this call answers 2 and the third is left for the next call. After a timeout the
            // batch is empty and the answer is 0.
            batch.swap(pending_);
        }
        // The work runs without the lock: it may post more.
        for (LMainQueueWork& work : batch) {
            if (work) work();
        }
        return static_cast<int>(batch.size());
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<LMainQueueWork> pending_;
};

LPendingMainQueue& DefaultQueue() {
    static LPendingMainQueue queue;
    return queue;
}

std::atomic<LMainQueue*> theQueue{nullptr};

}  // namespace

void LMainQueue::PostAndWait(LMainQueueWork work) {
    if (!work) return;
    // Waiting here on the main thread would block the very thread that has to run the work.
    if (LIsMainThread()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        work();
        // Notifies under the lock: the waiter cannot return and destroy doneSignal until this call
        // has let go of doneMutex.
        std::lock_guard<std::mutex> hold(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> hold(doneMutex);
    doneSignal.wait(hold, [&] { return done; });
}

LMainQueue* LSetMainQueue(LMainQueue* queue) { return theQueue.exchange(queue); }

void LPostToMainQueue(LMainQueueWork work) {
    LMainQueue* queue = theQueue.load();
    if (queue) {
        queue->Post(std::move(work));
    } else {
        DefaultQueue().Post(std::move(work));
    }
}

void LPostToMainQueueAndWait(LMainQueueWork work) {
    LMainQueue* queue = theQueue.load();
    if (queue) {
        queue->PostAndWait(std::move(work));
    } else {
        DefaultQueue().PostAndWait(std::move(work));
    }
}

int LRunMainQueue(int timeoutMs) { return DefaultQueue().RunPending(timeoutMs); }

bool LIsMainThread() { return std::this_thread::get_id() == theMainThread; }
