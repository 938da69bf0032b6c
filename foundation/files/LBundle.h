#pragma once
// The program's installed files, found from the running executable: the
// install prefix holds bin/ (the executable), share/tessary/resources and
// lib/tessary.

#include "foundation/text/LString.h"

// The running executable (/proc/self/exe).
bool LGetExecutablePath(LShortString& dest);
// The install prefix: the folder above the executable's folder.
bool LGetBundlePath(LShortString& dest);
// <prefix>/share/tessary/resources
bool LGetResourcesPath(LShortString& dest);
// <prefix>/lib/tessary
bool LGetBundleLibraryPath(LShortString& dest);

// Reads a version text: a leading word starting with 'V' is skipped up to
// its space; major is the number before the first '.', minor the number after
// it. False when the text is null or empty.
bool LParseBundleVersion(const char* text, int* major, int* minor);
// The version of a bundle: null (or the program's own install prefix) gives
// the program's build version; other bundles carry no version here (false).
bool LGetBundleVersion(const char* bundlePath, int* major, int* minor);
// The program's build version text ("1.0.0").
const char* LBuildVersionText();
