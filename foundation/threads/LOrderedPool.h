#pragma once
// A few threads that run the tasks one owner hands them, and give them back
// in the order they were handed over: the owner keeps whatever must happen
// in order (names, folders, reports) on its own thread and waits for the
// oldest task before it acts on its outcome.
//
//   LOrderedPool pool(LAvailableCores());
//   pool.Submit([&](int worker) { ... });     // runs on one of the threads
//   while (pool.Pending() > limit) pool.WaitOldest(-1);
//
// A task runs on one thread only; what it writes is seen by the owner once
// WaitOldest has answered for it. The destructor waits for every task.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LOrderedPool {
public:
    // worker: the index of the thread (0 to threads - 1), for state kept per thread.
    using Task = std::function<void(int worker)>;

    explicit LOrderedPool(int threads);
    ~LOrderedPool();
    LOrderedPool(const LOrderedPool&) = delete;
    LOrderedPool& operator=(const LOrderedPool&) = delete;

    // Whether the threads could be started (none when the system refused).
    int Threads() const { return static_cast<int>(threads_.size()); }
    void Submit(Task task);
    // Tasks handed over and not yet given back.
    std::size_t Pending();
    // Waits up to timeoutMs (-1: as long as it takes) until the oldest task
    // has run and gives it back: false on time-out or when none is pending.
    bool WaitOldest(int timeoutMs);

private:
    struct Slot {
        Task task;
        bool done = false;
    };
    void Work(int worker);

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<Slot> slots_;  // in the order handed over; the oldest first
    std::size_t next_ = 0;    // index in slots_ of the first task not started
    int idle_ = 0;            // threads waiting for a task
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// The processors this process may run on (at least 1).
int LAvailableCores();
