#pragma once
// LProgressRangeObserver: a progress interface built around another one for a
// part of a longer operation. Cancel checks and waits go to the inner
// interface unchanged; a progress fraction f becomes offset + f x scale; a
// status text moves one line down (the part's heading becomes the detail line).

#include "foundation/threads/LWaitable.h"

class LProgressRangeObserver final : public LWaitable {
public:
    LProgressRangeObserver(LWaitable* inner, double offset, double scale)
        : inner_(inner), offset_(offset), scale_(scale) {}

    bool IsSignalled() override { return inner_ && inner_->IsSignalled(); }
    int WaitForStop(int timeoutMs) override { return inner_ ? inner_->WaitForStop(timeoutMs) : 2; }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return inner_ ? inner_->WaitForStopOrSignal(signal, timeoutMs) : 2;
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        return inner_ ? inner_->WaitForStopOrFds(set, timeoutMs) : 2;
    }
    int WaitForStopForever() override { return inner_ ? inner_->WaitForStopForever() : 2; }
    int WaitForStopOrSignalForever(const LSignalObject& signal) override {
        return inner_ ? inner_->WaitForStopOrSignalForever(signal) : 2;
    }
    int WaitForStopOrFdsForever(LPollSet* set) override { return inner_ ? inner_->WaitForStopOrFdsForever(set) : 2; }
    void ReportError(const char* text) override {
        if (inner_) inner_->ReportError(text);
    }
    void SetStatusText(const char* text, int line) override {
        if (inner_) inner_->SetStatusText(text, line + 1);
    }
    void SetProgress(double fraction) override {
        if (inner_) inner_->SetProgress(offset_ + fraction * scale_);
    }
    void SetIndeterminate() override {
        if (inner_) inner_->SetIndeterminate();
    }
    // A part does not switch the whole operation's bar back.
    void SetDeterminate() override {}

private:
    LWaitable* inner_;
    double offset_;
    double scale_;
};
