#pragma once
// The queue of posted commands on the main thread. Each record holds the
// anchor of the view it is for; records are delivered in posting order on
// later passes of the event loop, except that records for windows the modal
// gate holds stay queued (in order) until the modal run ends.

#include <cstdint>
#include <deque>

#include "platform/qt/LViewAnchor.h"

struct LCommandData {
    LViewAnchorRef view;
    std::int32_t command = 0;
    std::int32_t extraDetail = 0;
};

class LCommandQueue {
public:
    static LCommandQueue& Instance();

    // Main thread.
    void Post(LCommandData record);
    // Looks at the queue again on a later pass (after a modal run ended).
    void Schedule();
    int Pending() const { return static_cast<int>(records_.size()); }

private:
    void Pump();
    static void Deliver(const LCommandData& record);

    std::deque<LCommandData> records_;
    bool scheduled_ = false;
};
