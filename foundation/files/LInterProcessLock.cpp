/*
 * Create turns a name into a lock file and opens it, Acquire or TryAcquire takes the flock on that
 * descriptor, and Release unlocks and closes. semid carries the state between them: -1 makes every
 * later call return without locking.
 */
#include "foundation/files/LInterProcessLock.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/files/LRuntimeFolder.h"

int LInterProcessLock::KeyForName(const char* name) {
    // Unsigned arithmetic makes overflow wrap. "a" gives 11223 * 32 + 97 = 359233.
    std::uint32_t value = 11223;
    for (const char* c = name; c && *c; ++c) value = value * 32 + static_cast<unsigned char>(*c);
    return static_cast<std::int32_t>(value);
}

bool LInterProcessLock::Create(const char* name) {
    // A second Create gives up the earlier lock first, so its descriptor is not leaked.
    Release();
    key = KeyForName(name);
    LShortString folder;
    if (!name || !*name || !LGetRuntimeFolder(folder)) return false;
    std::string file = std::string(folder.c_str()) + "/";
    for (const char* c = name; *c && file.size() < 200; ++c) {
        bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' ||
                     *c == '_' || *c == '-';
        file.push_back(plain ? *c : '_');
    }
    file += ".lock";
    semid = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return semid >= 0;
}

void LInterProcessLock::Acquire() {
    if (semid < 0) return;
    // A signal can interrupt the wait, which is then resumed.
    while (flock(semid, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool LInterProcessLock::TryAcquire() {
    if (semid < 0) return true;
    for (;;) {
        if (flock(semid, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void LInterProcessLock::Release() {
    if (semid < 0) return;
    flock(semid, LOCK_UN);
    close(semid);
    semid = -1;
}
