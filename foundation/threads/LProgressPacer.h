#pragma once
// Lets progress through at most once per interval: a run over many small
// items updates its progress as often as a person can see it change, not
// once per item. The first question is always answered yes.

#include <chrono>

class LProgressPacer {
public:
    explicit LProgressPacer(std::chrono::milliseconds interval = std::chrono::milliseconds(50))
        : interval_(interval) {}

    // True when the interval has passed since the last true answer.
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (started_ && now - last_ < interval_) return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};
