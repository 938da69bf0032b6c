#include "foundation/files/LBundle.h"

#include <unistd.h>

#include "foundation/files/LPath.h"

namespace {

bool Fail(LShortString& dest) {
    dest.text[0] = 0;
    return false;
}

bool BelowPrefix(LShortString& dest, const char* relative) {
    LShortString prefix;
    if (!LGetBundlePath(prefix)) return Fail(dest);
    return PathJoin(dest, prefix.text, relative) || Fail(dest);
}

}  // namespace

bool LGetExecutablePath(LShortString& dest) {
    char target[kLShortStringSize + 1];
    ssize_t n = readlink("/proc/self/exe", target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= kLShortStringSize) return Fail(dest);
    target[n] = 0;
    return dest.Set(target) || Fail(dest);
}

bool LGetBundlePath(LShortString& dest) {
    LShortString exe, bin;
    if (!LGetExecutablePath(exe) || !PathGetFolder(bin, exe.text) || !PathGetFolder(dest, bin.text)) return Fail(dest);
    return true;
}

bool LGetResourcesPath(LShortString& dest) { return BelowPrefix(dest, "share/tessary/resources"); }

bool LGetBundleLibraryPath(LShortString& dest) { return BelowPrefix(dest, "lib/tessary"); }
