/*
 * Turns a stream of button presses into running click counts by comparing each press with the one
 * stored before it.
 */
#include "platform/qt/LClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cstdlib>

LClickCounter::LClickCounter()
    : intervalMs_(QGuiApplication::styleHints()->mouseDoubleClickInterval()),
      distance_(QGuiApplication::styleHints()->mouseDoubleClickDistance()) {}

int LClickCounter::Press(int x, int y, std::int64_t timeMs, int button) {
    // Both limits are inclusive: with an interval of 400, presses at 1000, 1400 and 1801 in one
    // spot count 1, 2, 1.
    bool continues = count_ > 0 && button == lastButton_ && timeMs >= lastTime_ &&
                     timeMs - lastTime_ <= intervalMs_ && std::abs(x - lastX_) <= distance_ &&
                     std::abs(y - lastY_) <= distance_;
    count_ = continues ? count_ + 1 : 1;
    lastX_ = x;
    lastY_ = y;
    lastButton_ = button;
    lastTime_ = timeMs;
    return count_;
}

LClickCounter& LClickCounter::Shared() {
    static LClickCounter counter;
    return counter;
}
