/*
 * Tries the plain name, then numbered ones, testing each on disk: with "a.txt" and "a (1).txt"
 * present, the result is "a (2).txt".
 */
#include "foundation/files/LNumberedPath.h"

#include <sys/stat.h>

#include "foundation/files/LPath.h"

namespace {

constexpr unsigned long kMaxNumber = 10000;

bool IsTaken(const char* path) {
    struct stat info {};
    return lstat(path, &info) == 0;
}

}  // namespace

bool LMakeUniqueNumberedPath(LShortString& path, const char* folder, const char* name, const char* extension) {
    if (!PathJoin(path, folder, name, extension)) return false;
    if (!IsTaken(path.c_str())) return true;
    LShortString numbered;
    for (unsigned long number = 1; number <= kMaxNumber; ++number) {
        if (!numbered.Format("%s (%lu)", name ? name : "", number)) return false;
        // Each try overwrites path, so folder and name must not point into it.
        if (!PathJoin(path, folder, numbered.c_str(), extension)) return false;
        if (!IsTaken(path.c_str())) return true;
    }
    return false;
}
