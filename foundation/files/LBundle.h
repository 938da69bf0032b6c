#pragma once
// The program's installed files, found from the running executable: the
// install prefix holds bin/ (the executable), share/tessary/resources and
// lib/tessary. Paths that do not fit 259 bytes are not cut: the answer is
// false and the path empty.

#include "foundation/files/LProcFiles.h"
#include "foundation/text/LString.h"

// The running executable (<procRoot>/self/exe, links resolved by the kernel).
bool LGetExecutablePath(LShortString& dest, const char* procRoot = kLProcRoot);
// The install prefix: the folder above the executable's folder.
bool LGetBundlePath(LShortString& dest);
// <prefix>/share/tessary/resources
bool LGetResourcesPath(LShortString& dest);
// <prefix>/lib/tessary
bool LGetBundleLibraryPath(LShortString& dest);
