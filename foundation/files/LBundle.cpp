/*
 * Finds the program's own folders by starting from the kernel's link to the running executable and
 * stripping two path levels. Failures go through Fail, so a false answer leaves an empty path.
 */
#include "foundation/files/LBundle.h"

#include <string>

#include "foundation/files/LFolders.h"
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

bool LGetBundlePath(LShortString& dest, const char* procRoot) {
    LShortString exe, bin;
    // For an executable /opt/x/bin/app the first folder call gives /opt/x/bin and the second
    // /opt/x.
    if (!LGetExecutablePath(exe, procRoot) || !PathGetFolder(bin, exe.text) || !PathGetFolder(dest, bin.text)) return Fail(dest);
    return true;
}

bool LGetResourcesPath(LShortString& dest, const char* procRoot) {
    LShortString prefix;
    // dest may already hold the installed path when the folder check fails; the fallback then
    // overwrites it or Fail clears it.
    if (LGetBundlePath(prefix, procRoot) && PathJoin(dest, prefix.text, "share/tessary") && LFolderExists(dest.text))
        return true;
    if (LFolderExists(LSourceResourcesPath()) && dest.Set(LSourceResourcesPath())) return true;
    return Fail(dest);
}

const char* LSourceResourcesPath() { return TESSARY_SOURCE_RESOURCES; }

bool LGetBundleLibraryPath(LShortString& dest) { return BelowPrefix(dest, "lib/tessary"); }
