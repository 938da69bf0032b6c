#include "foundation/files/LBundle.h"

#include <string>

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

bool LGetExecutablePath(LShortString& dest, const char* procRoot) {
    std::string target;
    if (!LReadLinkTarget(LProcFilePath(procRoot, "self/exe"), &target) || target.empty() ||
        target.size() >= kLShortStringSize)
        return Fail(dest);
    return dest.Set(target.c_str()) || Fail(dest);
}

bool LGetBundlePath(LShortString& dest) {
    LShortString exe, bin;
    if (!LGetExecutablePath(exe) || !PathGetFolder(bin, exe.text) || !PathGetFolder(dest, bin.text)) return Fail(dest);
    return true;
}

bool LGetResourcesPath(LShortString& dest) { return BelowPrefix(dest, "share/tessary/resources"); }

bool LGetBundleLibraryPath(LShortString& dest) { return BelowPrefix(dest, "lib/tessary"); }
