#pragma once
// Keeps the memory of a listing's next items faulted in ahead of the code
// that builds them, on a helper thread that starts once the listing proves
// large: faulting the pages of hundreds of thousands of items in costs more
// than building them, and meanwhile the listing goes on. What was made ready
// and not used is given back when the object goes away.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class LArchiveItemMemoryAhead {
public:
    LArchiveItemMemoryAhead() = default;
    ~LArchiveItemMemoryAhead();
    LArchiveItemMemoryAhead(const LArchiveItemMemoryAhead&) = delete;
    LArchiveItemMemoryAhead& operator=(const LArchiveItemMemoryAhead&) = delete;

    // The builder has built `count` items.
    void Built(std::size_t count) {
        if (count >= kStart && count % kStep == 0) Request();
    }

private:
    static constexpr std::size_t kStart = 4096;   // items before the helper starts
    static constexpr std::size_t kStep = 4096;    // items between two requests
    static constexpr std::size_t kAhead = 32768;  // items kept ready

    void Request();
    void Run();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t requests_ = 0;
    bool stop_ = false;
};
