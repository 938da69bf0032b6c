// Click counts of quick presses.
#include <gtest/gtest.h>

#include "platform/qt/LClickCounter.h"

TEST(ClickCounter, QuickNearPressesOfOneButtonCountOn) {
    struct Press {
        int x, y;
        std::int64_t time;
        int button;
        int count;
    };
    // Interval 400 ms, distance 5 pixels.
    const Press presses[] = {
        {10, 10, 1000, 1, 1}, {11, 10, 1200, 1, 2}, {12, 11, 1500, 1, 3}, {12, 11, 1700, 1, 4},
        {12, 11, 2200, 1, 1},  // too late
        {30, 11, 2300, 1, 1},  // too far
        {30, 11, 2400, 2, 1},  // another button
        {30, 11, 2500, 2, 2},
        {30, 11, 2400, 2, 1},  // time going back starts again
    };
    LClickCounter counter(400, 5);
    for (const Press& p : presses) EXPECT_EQ(counter.Press(p.x, p.y, p.time, p.button), p.count) << p.time;
    counter.Reset();
    EXPECT_EQ(counter.Press(30, 11, 2450, 2), 1);
}
