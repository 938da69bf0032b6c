#pragma once
// The sleep inhibitor of the desktop session: while long operations run, a
// "sleep:idle" block inhibitor of systemd-logind (org.freedesktop.login1)
// keeps the machine from sleeping or going idle. logind answers with a file
// descriptor that holds the inhibition until it is closed.
//
// The calls are made on the main thread without waiting for the answer; a
// descriptor that arrives after the inhibition was released again is closed
// at once. Without a system bus (containers, CI) nothing is asked and only the
// counters of PreventSleepBegin/End run.

#include <memory>
#include <string>

#include "foundation/power/LSleepPrevention.h"

class LLogindSleepInhibitor final : public LSleepInhibitor {
public:
    // On the system bus.
    LLogindSleepInhibitor();
    // On the bus at the address (tests); an empty address means none.
    explicit LLogindSleepInhibitor(const std::string& busAddress);
    ~LLogindSleepInhibitor() override;
    LLogindSleepInhibitor(const LLogindSleepInhibitor&) = delete;
    LLogindSleepInhibitor& operator=(const LLogindSleepInhibitor&) = delete;

    // Asks logind (the answer comes later); false without a bus to ask.
    bool Inhibit() override;
    void Release() override;

    // Whether there is a bus to ask (the system bus counts until a first
    // request found it missing); whether an inhibition is held now.
    bool HasBus() const;
    bool Holding() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
