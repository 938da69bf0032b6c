/*
 * Turns the version text compiled into the program into a major and a minor number, and gives them
 * only for the program's own install prefix.
 */
#include "foundation/files/LBundleVersion.h"

#include <cstdlib>
#include <cstring>

#include "foundation/files/LBundle.h"

#ifndef TESSARY_BUNDLE_VERSION
#define TESSARY_BUNDLE_VERSION "1.0.0"
#endif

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
    // The second conversion stops at the next dot, so 2.5.7 gives 2 and 5; text without digits
    // gives 0 and 0.
    if (end && *end == '.') second = std::strtol(end + 1, nullptr, 10);
    if (major) *major = static_cast<int>(first);
    if (minor) *minor = static_cast<int>(second);
    return true;
}

bool LGetBundleVersion(const char* bundlePath, int* major, int* minor) {
    if (bundlePath && *bundlePath) {
        LShortString own;
        // The comparison is by exact text, so another spelling of the same folder does not match.
        if (!LGetBundlePath(own) || std::strcmp(own.text, bundlePath) != 0) return false;
    }
    return LParseBundleVersion(LBuildVersionText(), major, minor);
}

const char* LBuildVersionText() { return TESSARY_BUNDLE_VERSION; }
