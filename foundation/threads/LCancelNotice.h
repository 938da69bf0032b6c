#pragma once
// A waitable that passes every wait on to another one and, the first time one
// of them reports a cancel, shows "Canceling ..." on status line 0: what the
// user sees while a tool that runs through it is being ended.

#include "foundation/threads/LWaitable.h"

class LCancelNotice final : public LWaitable {
public:
    explicit LCancelNotice(LWaitable& inner) : inner_(inner) {}

    bool IsSignalled() override { return Seen(inner_.IsSignalled() ? 1 : 0) == 1; }
    int WaitForStop(int timeoutMs) override { return Seen(inner_.WaitForStop(timeoutMs)); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return Seen(inner_.WaitForStopOrSignal(signal, timeoutMs));
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        return Seen(inner_.WaitForStopOrFds(set, timeoutMs));
    }
    int WaitForStopForever() override { return Seen(inner_.WaitForStopForever()); }
    int WaitForStopOrSignalForever(const LSignalObject& signal) override {
        return Seen(inner_.WaitForStopOrSignalForever(signal));
    }
    int WaitForStopOrFdsForever(LPollSet* set) override { return Seen(inner_.WaitForStopOrFdsForever(set)); }
    void ReportError(const char* text) override { inner_.ReportError(text); }
    void SetStatusText(const char* text, int line) override { inner_.SetStatusText(text, line); }
    void SetProgress(double fraction) override { inner_.SetProgress(fraction); }
    void SetIndeterminate() override { inner_.SetIndeterminate(); }
    void SetDeterminate() override { inner_.SetDeterminate(); }

    // True once a cancel was seen.
    bool Cancelled() const { return told_; }

private:
    int Seen(int answer) {
        if (answer == 1 && !told_) {
            told_ = true;
            inner_.SetStatusText("Canceling ...", 0);
        }
        return answer;
    }

    LWaitable& inner_;
    bool told_ = false;
};
