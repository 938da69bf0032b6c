/*
 * Keeps at most one timer registered with the event-loop service and passes its firings to the
 * handler.
 */
#include "ui/drawn/LDrawTimer.h"

LDrawTimer::~LDrawTimer() { Remove(); }

void LDrawTimer::Arm(std::int64_t delayMs) {
    LLockHolder hold(lock_);
    if (timer_ && service_ == &LGetEventLoopTimer() && service_->SetNextFireTime(timer_, delayMs)) return;
    if (timer_) service_->Remove(timer_);
    service_ = &LGetEventLoopTimer();
    timer_ = service_->Install(delayMs, 0, &LDrawTimer::Fire, this);
}

void LDrawTimer::Remove() {
    LLockHolder hold(lock_);
    if (timer_) service_->Remove(timer_);
    timer_ = nullptr;
    service_ = nullptr;
}

bool LDrawTimer::Installed() {
    LLockHolder hold(lock_);
    return timer_ != nullptr;
}

void LDrawTimer::Fire(LEventLoopTimerRef timer, void* self) {
    auto* owner = static_cast<LDrawTimer*>(self);
    {
        LLockHolder hold(owner->lock_);
        // A firing already under way when Arm replaced the timer or Remove cleared it no longer
        // matches and is dropped. timer_ stays set after a firing, so Installed remains true and
        // Arm can reuse it.
        if (timer != owner->timer_) return;
    }
    owner->handler_();
}
