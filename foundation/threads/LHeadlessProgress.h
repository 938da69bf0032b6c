#pragma once
// LHeadlessProgress: the progress sink of runs without a window, and of tests.
//
// It implements LWaitable over a private stop pipe: Cancel (from any thread)
// sets it and wakes every wait. It records what a progress dialog would show:
// the status lines, the progress values, the determinate/indeterminate state
// and the reported errors, for a test (or a command-line run) to read back.
//
// Every call of the operations 1-7 (IsSignalled and the waits) counts as one
// poll. CancelAfterPolls(n) makes the n-th poll and every later one see the
// cancel, so a test can cancel an operation at an exact point of its work.
// The waits really wait: WaitForStop(100) takes 100 ms unless cancelled.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/LSignalObject.h"
#include "foundation/threads/LWaitable.h"

class LHeadlessProgress final : public LWaitable {
public:
    LHeadlessProgress() = default;

    // The n-th poll (counted from 1 since construction) cancels; 0 or less:
    // no cancel by count (the default).
    void CancelAfterPolls(int polls) { cancelAfterPolls_ = polls; }
    // Cancels now; every wait returns 1 from now on.
    void Cancel() {
        cancelled_.store(true, std::memory_order_release);
        stop_.Signal();
    }
    int PollCount() const { return polls_; }

    // What was shown. Line 0 is the heading, line 1 the detail line.
    std::string StatusText(int line) const;
    std::vector<std::string> StatusHistory(int line) const;  // every text set on the line, in order
    std::vector<std::string> Errors() const;
    double Progress() const;                                  // -1 before any SetProgress
    std::vector<double> ProgressHistory() const;
    bool IsIndeterminate() const;

    bool IsSignalled() override;
    int WaitForStop(int timeoutMs) override;
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override;
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override;
    void ReportError(const char* text) override;
    void SetStatusText(const char* text, int line) override;
    void SetProgress(double fraction) override;
    void SetIndeterminate() override;
    void SetDeterminate() override;

private:
    void CountPoll();

    LSignalObject stop_;
    std::atomic<bool> cancelled_{false};  // what IsSignalled reads: no system call per check
    std::atomic<int> polls_{0};
    std::atomic<int> cancelAfterPolls_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> status_[2];
    std::vector<std::string> errors_;
    std::vector<double> progress_;
    bool indeterminate_ = false;
};
