#pragma once
// LClickCounter: the click count of mouse presses (1 single, 2 double, 3 and
// more for further quick clicks), which Qt does not report beyond a double
// click. A press counts on from the previous one when it comes with the same
// button within the double-click interval and within the double-click distance
// of it; otherwise it starts again at 1.

#include <cstdint>

class LClickCounter {
public:
    // Takes the interval and distance from the desktop's style hints.
    LClickCounter();
    LClickCounter(int intervalMs, int distance) : intervalMs_(intervalMs), distance_(distance) {}

    // A press at global position (x, y) at timeMs; answers its click count.
    int Press(int x, int y, std::int64_t timeMs, int button);
    void Reset() { count_ = 0; }

    // The counter every framework view shares.
    static LClickCounter& Shared();

private:
    int intervalMs_;
    int distance_;
    int count_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    int lastButton_ = 0;
    std::int64_t lastTime_ = 0;
};
