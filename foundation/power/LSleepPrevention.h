#pragma once
// Keeping the machine awake while long operations run.
//
// Every long operation brackets its work with PreventSleepBegin and
// PreventSleepEnd; the brackets nest and may come from several operations.
// While at least one is open the installed inhibitor holds the system's idle
// sleep off: it is asked to inhibit when the count goes from 0 to 1 and to
// release when it returns to 0. The platform layer installs the inhibitor of
// the desktop session; without one (tests, servers) only the count is kept.
// An inhibitor that fails never fails the operation: the work goes on awake
// or not, and a failed inhibition is not released. An installed inhibitor
// must stay alive while brackets it inhibited for are open.

#include <cstdint>

class LSleepInhibitor {
public:
    virtual ~LSleepInhibitor() = default;
    // Starts holding idle sleep off (or asks for it, when the session answers
    // later); false when the session refused or cannot be reached.
    virtual bool Inhibit() = 0;
    // Ends what a successful Inhibit started.
    virtual void Release() = 0;
};

// Installs an inhibitor (null: none) and answers the one it replaces. An
// inhibitor active at the switch keeps its inhibition until the count returns
// to 0, when it is released.
LSleepInhibitor* LSetSleepInhibitor(LSleepInhibitor* inhibitor);

// The reference (callers pass their owner) only names the bracket's owner.
void PreventSleepBegin(const void* reference = nullptr);
// Without an open bracket it does nothing.
void PreventSleepEnd();
// The number of open brackets.
std::uint64_t PreventSleepCount();

// One bracket for the lifetime of the object.
class LPreventSleepScope {
public:
    explicit LPreventSleepScope(const void* reference = nullptr) { PreventSleepBegin(reference); }
    ~LPreventSleepScope() { PreventSleepEnd(); }
    LPreventSleepScope(const LPreventSleepScope&) = delete;
    LPreventSleepScope& operator=(const LPreventSleepScope&) = delete;
};
