#pragma once
// LWaitHandler: the LWaitable of code that nobody can cancel (plain archive
// code without a dialog, requests without a progress window). It is never
// signalled; WaitForStop really sleeps the whole time; the progress
// operations do nothing.

#include "foundation/threads/LWaitable.h"

class LWaitHandler final : public LSilentWaitable {
public:
    bool IsSignalled() override { return false; }
    // Sleeps the whole time (resumed after interruptions); answers 0.
    int WaitForStop(int timeoutMs) override;
    // 0 when the signal is set within the time, else 2.
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override;
    // 2 for an empty set; 0 when an entry became ready within the time, else 2.
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override;
};
