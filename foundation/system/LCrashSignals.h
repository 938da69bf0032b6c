#pragma once
// Catching the program's own crash while it happens.
//
// The handler runs for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an
// alternate signal stack. It uses only async-signal-safe calls and nothing
// it allocates: it fills a fixed record (signal, faulting thread, time, the
// return addresses of the crashed thread and the thread tags), starts the
// program's crash handler ("/proc/self/exe", the running executable even
// when its file was replaced meanwhile, with the arguments prepared at
// installation) with the record on its standard input,
// waits a bounded time for it to end (so that it can still read the crashed
// process through /proc), then restores the default action and raises the
// signal again, so the process still ends by that signal.

#include <cstdint>

#include "foundation/threads/LThreadTags.h"

inline constexpr int kLCrashFrameCapacity = 64;
inline constexpr int kLCrashTagCapacity = 64;
inline constexpr std::uint32_t kLCrashRecordMagic = 0x54435231;  // "TCR1"

struct LCrashRecord {
    std::uint32_t magic;
    std::int32_t pid;
    std::int32_t thread;  // the thread that crashed
    std::int32_t signal;
    std::int32_t code;    // si_code
    std::uint64_t faultAddress;
    std::int64_t seconds;  // wall-clock time of the crash
    std::int32_t milliseconds;
    std::int32_t frameCount;
    std::uint64_t frames[kLCrashFrameCapacity];
    std::int32_t tagCount;
    LCrashThreadTag tags[kLCrashTagCapacity];
};

// Installs the handler for this process; the crash handler is started as
// this program's executable with the single argument handlerArgument.
// False when the executable or the signal stack could not be set up.
bool LInstallCrashSignalHandler(const char* handlerArgument);
// Gives the five signals their default actions back.
void LRemoveCrashSignalHandler();
// Reads one record from the descriptor (the crash handler's standard input);
// false when none came or it is not a crash record.
bool LReadCrashRecord(int fd, LCrashRecord& record);
// The name of a signal ("SIGSEGV"); "signal" for others.
const char* LCrashSignalName(int signal);
