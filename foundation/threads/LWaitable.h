#pragma once
// LWaitable: the one interface through which every wait of the program goes.
//
// Waits can always be interrupted by a "stop" condition (a thread asked to
// stop, a progress dialog whose user cancelled). Results of the waits:
// 0 what was waited for came, 1 stop or cancel, 2 time-out (or error).
// Operations 8-12 are the progress sink: implementations that show nothing
// leave them empty.

#include <cstdint>
#include <poll.h>

class LSignalObject;

// Up to 256 poll records, filled from index 0, and the count in use.
struct LPollSet {
    static constexpr int kCapacity = 256;
    pollfd entries[kCapacity] = {};
    std::uint64_t count = 0;

    // Appends one entry; answers false when the set is full.
    bool Add(int fd, short events) {
        if (count >= kCapacity) return false;
        entries[count].fd = fd;
        entries[count].events = events;
        entries[count].revents = 0;
        ++count;
        return true;
    }
};

class LWaitable {
public:
    virtual ~LWaitable() = default;

    // 1. The stop (or cancel) condition holds now, without waiting.
    virtual bool IsSignalled() = 0;
    // 2. Waits up to timeoutMs (-1 forever) for the stop condition; 1 when it came.
    virtual int WaitForStop(int timeoutMs) = 0;
    // 3. 0 the signal came, 1 stop, 2 time-out.
    virtual int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) = 0;
    // 4. 0 one of the caller's descriptors is ready, 1 stop, 2 time-out or error.
    virtual int WaitForStopOrFds(LPollSet* set, int timeoutMs) = 0;
    // 5-7. The same waits without a time-out: by default 2-4 with -1.
    virtual int WaitForStopForever() { return WaitForStop(-1); }
    virtual int WaitForStopOrSignalForever(const LSignalObject& signal) { return WaitForStopOrSignal(signal, -1); }
    virtual int WaitForStopOrFdsForever(LPollSet* set) { return WaitForStopOrFds(set, -1); }
    // 8-12. The progress sink. line 0 is the heading, 1 the detail line;
    // fraction runs from 0 to 1.
    virtual void ReportError(const char* text) = 0;
    virtual void SetStatusText(const char* text, int line) = 0;
    virtual void SetProgress(double fraction) = 0;
    virtual void SetIndeterminate() = 0;
    virtual void SetDeterminate() = 0;
};

// The base of the waitables that show nothing: the progress sink is empty.
class LSilentWaitable : public LWaitable {
public:
    void ReportError(const char*) override {}
    void SetStatusText(const char*, int) override {}
    void SetProgress(double) override {}
    void SetIndeterminate() override {}
    void SetDeterminate() override {}
};
