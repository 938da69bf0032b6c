/*
 * Each check or wait first goes through CountPoll, which may cancel, and then looks at the flag or
 * the stop pipe. The setters record what they are given under mutex_, and the readers hand back
 * copies taken under the same lock. The poll counters and the cancel flag are atomics and need no
 * lock.
 */
#include "foundation/threads/LHeadlessProgress.h"

#include "foundation/threads/LPollWait.h"

void LHeadlessProgress::CountPoll() {
    int count = ++polls_;
    // With a limit of 3, polls 1 and 2 pass and poll 3 cancels before its own check, so it already
    // sees the cancel. The >= also catches a limit set after that many polls have gone by.
    int limit = cancelAfterPolls_;
    if (limit > 0 && count >= limit) Cancel();
}

bool LHeadlessProgress::IsSignalled() {
    CountPoll();
    return cancelled_.load(std::memory_order_acquire);
}

int LHeadlessProgress::WaitForStop(int timeoutMs) {
    CountPoll();
    return LWaitForStopFd(stop_.ReadFd(), timeoutMs) ? 1 : 0;
}

int LHeadlessProgress::WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) {
    CountPoll();
    return LWaitForStopFdOrSignal(stop_.ReadFd(), signal, timeoutMs);
}

int LHeadlessProgress::WaitForStopOrFds(LPollSet* set, int timeoutMs) {
    CountPoll();
    return LWaitForStopFdOrFds(stop_.ReadFd(), set, timeoutMs);
}

void LHeadlessProgress::ReportError(const char* text) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A null text is recorded as an empty one, since a std::string cannot be built from null.
    errors_.emplace_back(text ? text : "");
}

void LHeadlessProgress::SetStatusText(const char* text, int line) {
    // Lines other than 0 and 1 have no slot in status_ and are dropped.
    if (line < 0 || line > 1) return;
    std::lock_guard<std::mutex> hold(mutex_);
    status_[line].emplace_back(text ? text : "");
}

void LHeadlessProgress::SetProgress(double fraction) {
    std::lock_guard<std::mutex> hold(mutex_);
    progress_.push_back(fraction);
}

void LHeadlessProgress::SetIndeterminate() {
    std::lock_guard<std::mutex> hold(mutex_);
    indeterminate_ = true;
}

void LHeadlessProgress::SetDeterminate() {
    std::lock_guard<std::mutex> hold(mutex_);
    indeterminate_ = false;
}

std::string LHeadlessProgress::StatusText(int line) const {
    std::lock_guard<std::mutex> hold(mutex_);
    if (line < 0 || line > 1 || status_[line].empty()) return std::string();
    return status_[line].back();
}

std::vector<std::string> LHeadlessProgress::StatusHistory(int line) const {
    std::lock_guard<std::mutex> hold(mutex_);
    if (line < 0 || line > 1) return {};
    return status_[line];
}

std::vector<std::string> LHeadlessProgress::Errors() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return errors_;
}

double LHeadlessProgress::Progress() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return progress_.empty() ? -1.0 : progress_.back();
}

std::vector<double> LHeadlessProgress::ProgressHistory() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return progress_;
}

bool LHeadlessProgress::IsIndeterminate() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return indeterminate_;
}
