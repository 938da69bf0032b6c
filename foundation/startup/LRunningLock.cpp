/*
 * Works out where the per-user lock file lies and takes the lock through one process-wide object.
 * Acquire builds the path from the environment and the caches folder, then leaves the locking to
 * the owned lock file.
 */
#include "foundation/startup/LRunningLock.h"

#include <cstdlib>
#include <string>

#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"

bool LRunningLock::LockPath(LShortString& path) {
    path.Set("");
    const char* user = std::getenv("LOGNAME");
    if (!user || !*user) user = std::getenv("USER");
    std::string name = user ? user : "";
    // The file's name takes the system's longest name at most.
    const std::size_t room = kLFileNameMaxLength - std::char_traits<char>::length("_tessary_rl_");
    if (name.size() > room) name.resize(room);
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    LShortString caches;
    if (!GetCachesFolder(caches)) return false;
    if (PathJoin(path, caches.c_str(), ("_tessary_rl_" + name).c_str())) return true;
    path.Set("");
    return false;
}

LLockFileState LRunningLock::Acquire(bool* leftBehind) {
    if (leftBehind) *leftBehind = false;
    // A repeated call answers Held with *leftBehind false, so only the call that takes the lock
    // can report an earlier run's file.
    if (lock_.IsHeld()) return LLockFileState::Held;
    LShortString path;
    if (!LockPath(path)) return LLockFileState::Failed;
    return lock_.Acquire(path.c_str(), leftBehind);
}

LRunningLock& LGetRunningLock() {
    // Its destructor runs at a normal exit and releases the lock, if held.
    static LRunningLock lock;
    return lock;
}
