#include "foundation/files/LBundle.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "foundation/files/LPath.h"

#ifndef TESSARY_BUNDLE_VERSION
#define TESSARY_BUNDLE_VERSION "1.0.0"
#endif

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

bool LParseBundleVersion(const char* text, int* major, int* minor) {
    if (!text || !*text) return false;
    const char* p = text;
    if (*p == 'V') {
        const char* space = std::strchr(p, ' ');
        p = space ? space + 1 : p + std::strlen(p);
    }
    char* end = nullptr;
    long first = std::strtol(p, &end, 10);
    long second = 0;
    if (end && *end == '.') second = std::strtol(end + 1, nullptr, 10);
    if (major) *major = static_cast<int>(first);
    if (minor) *minor = static_cast<int>(second);
    return true;
}

bool LGetBundleVersion(const char* bundlePath, int* major, int* minor) {
    if (bundlePath && *bundlePath) {
        LShortString own;
        if (!LGetBundlePath(own) || std::strcmp(own.text, bundlePath) != 0) return false;
    }
    return LParseBundleVersion(LBuildVersionText(), major, minor);
}

const char* LBuildVersionText() { return TESSARY_BUNDLE_VERSION; }
