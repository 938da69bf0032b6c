#pragma once
// Log tags of threads: a program-wide table of at most 64 threads, each with
// a tag of at most four characters that the log writes before the thread's
// entries. The main thread registers "MAIN" at start; a worker process
// renames its thread after its task. Any thread.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kLThreadTagCapacity = 64;

// Registers the calling thread with the tag (cut to four characters), or
// with its thread id modulo 10000 as four digits for a null tag. A thread
// already listed keeps its entry; with the table full nothing happens.
void LogSetThreadTag(const char* tag);
// Replaces the calling thread's tag when it has an entry.
void RenameThreadTag(const char* tag);
// The calling thread's tag into a buffer of at least five bytes; false (and
// the empty text) when it has none.
bool LGetThreadTag(char* tag5);
// Copies the registered threads and their tags into out (at most max),
// without the lock and without allocating, for the crash handler of a
// signal; answers how many were copied.
struct LCrashThreadTag {
    std::int32_t thread;
    char tag[8];
};
std::size_t LSnapshotThreadTags(LCrashThreadTag* out, std::size_t max);
// Test hook: forgets every entry.
void LResetThreadTagsForTesting();
