/*
 * A mutex guards the request count and stop flag through which the building thread and its helper
 * thread meet: the first request starts the helper, the destructor stops it.
 */
#include "archive/LArchiveItemMemoryAhead.h"

#include "archive/LArchiveItem.h"

LArchiveItemMemoryAhead::~LArchiveItemMemoryAhead() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Comes after the join, so that no Reserve can follow it.
    LArchiveItem::ReleaseReserve();
}

void LArchiveItemMemoryAhead::Request() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++requests_;
    }
    wake_.notify_one();
}

void LArchiveItemMemoryAhead::Run() {
    std::size_t served = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [&] { return stop_ || requests_ != served; });
            if (stop_) return;
            // Requests made during a Reserve are served together: a count gone from 1 to 4 means
            // one more round.
            served = requests_;
        }
        LArchiveItem::Reserve(kAhead);
    }
}
