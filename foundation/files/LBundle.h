#pragma once
// The program's installed files, found from the running executable: the
// install prefix holds bin/ (the executable), share/tessary (the resources:
// pictures, the application icon) and lib/tessary. Paths that do not fit 4,095
// bytes are not cut: the answer is false and the path empty.

#include "foundation/files/LProcFiles.h"
#include "foundation/text/LString.h"

// The running executable (<procRoot>/self/exe, links resolved by the kernel).
bool LGetExecutablePath(LShortString& dest, const char* procRoot = kLProcRoot);
// The install prefix: the folder above the executable's folder.
bool LGetBundlePath(LShortString& dest, const char* procRoot = kLProcRoot);
// The resources folder: <prefix>/share/tessary when it exists (an installed
// tree); else the source tree's resources/ folder, so that a program run from
// its build folder finds its pictures. False when neither exists.
bool LGetResourcesPath(LShortString& dest, const char* procRoot = kLProcRoot);
// The source tree's resources/ folder this program was built from.
const char* LSourceResourcesPath();
// <prefix>/lib/tessary
bool LGetBundleLibraryPath(LShortString& dest);
