/*
 * Keeps a fixed table that maps system thread ids to short log tags. The registering, renaming and
 * reading functions look up the calling thread's own entry through Find while they hold theLock;
 * the crash snapshot walks the table without it. An entry stays until the test hook clears the
 * table.
 */
#include "foundation/threads/LThreadTags.h"

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>

namespace {

struct Entry {
    pid_t thread = -1;  // -1: free
    char tag[5] = {};
};

std::mutex theLock;
std::array<Entry, kLThreadTagCapacity> theTable;

void SetTag(Entry& entry, const char* tag) {
    if (tag) {
        // strncpy adds no end mark when the tag has four characters or more, so the fifth byte is
        // set by hand.
        std::strncpy(entry.tag, tag, 4);
        entry.tag[4] = '\0';
    } else {
        // Four digits, zero-filled: the thread id modulo 10000.
        int number = static_cast<int>(entry.thread % 10000);
        // Filled from the right: thread 1200045 gives 45 and the tag 0045.
        for (int i = 3; i >= 0; --i, number /= 10) entry.tag[i] = static_cast<char>('0' + number % 10);
        entry.tag[4] = '\0';
    }
}

Entry* Find(pid_t thread) {
    for (Entry& entry : theTable) {
        if (entry.thread == thread) return &entry;
    }
    return nullptr;
}

}  // namespace

void LogSetThreadTag(const char* tag) {
    const pid_t self = gettid();
    std::lock_guard<std::mutex> hold(theLock);
    if (Find(self)) return;
    // Free entries carry the thread id -1, so the same search finds an empty place.
    Entry* free = Find(-1);
    if (!free) return;
    // The id must be set before SetTag, which derives the digits from it when the tag is null.
    free->thread = self;
    SetTag(*free, tag);
}

void RenameThreadTag(const char* tag) {
    std::lock_guard<std::mutex> hold(theLock);
    if (Entry* entry = Find(gettid())) SetTag(*entry, tag);
}

bool LGetThreadTag(char* tag5) {
    if (!tag5) return false;
    tag5[0] = '\0';
    std::lock_guard<std::mutex> hold(theLock);
    const Entry* entry = Find(gettid());
    if (!entry) return false;
    std::memcpy(tag5, entry->tag, sizeof entry->tag);
    return true;
}

// The signal may have interrupted a thread that holds theLock; waiting for it here could then hang
// the handler.
std::size_t LSnapshotThreadTags(LCrashThreadTag* out, std::size_t max) {
    std::size_t count = 0;
    for (const Entry& entry : theTable) {
        if (count >= max) break;
        if (entry.thread <= 0) continue;
        out[count].thread = entry.thread;
        for (std::size_t i = 0; i < sizeof out[count].tag; ++i) out[count].tag[i] = i < 4 ? entry.tag[i] : '\0';
        ++count;
    }
    return count;
}

void LResetThreadTagsForTesting() {
    std::lock_guard<std::mutex> hold(theLock);
    theTable.fill(Entry{});
}
