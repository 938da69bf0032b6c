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
    // Starts holding idle sleep off; false when the session refused or
    // could not be reached.
    virtual bool Inhibit() = 0;
    // Ends what a successful Inhibit started.
    virtual void Release() = 0;
};

// An inhibitor whose inhibition is a descriptor the session hands out and
// watches (the login manager's inhibitor lock): it lasts until the descriptor
// is closed. The backend only acquires the descriptor; holding and closing it
// is done here.
class LDescriptorSleepInhibitor : public LSleepInhibitor {
public:
    ~LDescriptorSleepInhibitor() override { Release(); }
    bool Inhibit() override;
    void Release() override;
    bool Holding() const { return fd_ >= 0; }

protected:
    // A new descriptor whose closing ends the inhibition; -1 on failure.
    virtual int AcquireDescriptor() = 0;

private:
    int fd_ = -1;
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
