#include "foundation/threads/LOrderedPool.h"

#include <chrono>
#include <sched.h>
#include <system_error>

LOrderedPool::LOrderedPool(int threads) {
    for (int n = 0; n < threads; ++n) {
        try {
            threads_.emplace_back([this, n] { Work(n); });
        } catch (const std::system_error&) {
            break;  // the threads made so far serve
        }
    }
}

LOrderedPool::~LOrderedPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void LOrderedPool::Submit(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.push_back(Slot{std::move(task)});
        // A thread busy with a task takes the next one by itself.
        if (idle_ == 0) return;
    }
    work_.notify_one();
}

std::size_t LOrderedPool::Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size();
}

bool LOrderedPool::WaitOldest(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return !slots_.empty() && slots_.front().done; };
    if (slots_.empty()) return false;
    if (timeoutMs < 0) done_.wait(lock, ready);
    else if (!done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return false;
    slots_.pop_front();
    --next_;
    return true;
}

void LOrderedPool::Work(int worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Every task handed over runs, even while the pool ends: its owner
        // may wait for it.
        ++idle_;
        work_.wait(lock, [this] { return next_ < slots_.size() || ending_; });
        --idle_;
        if (next_ >= slots_.size()) return;
        Slot& slot = slots_[next_++];
        Task task = std::move(slot.task);
        lock.unlock();
        task(worker);
        lock.lock();
        // The slot is where it was: a deque keeps its elements in place
        // while others are added at the back, and only done slots leave at
        // the front.
        slot.done = true;
        // Only the oldest task is waited for.
        if (&slot == &slots_.front()) done_.notify_all();
    }
}

int LAvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}
