#pragma once
// The program's runtime folder, for run locks and sockets: "tessary" in
// $XDG_RUNTIME_DIR, or "run" in the program's caches folder (GetCachesFolder)
// when that variable is unset or not absolute. Made with mode 0700 when missing; an existing folder
// must be a real folder (not a link) owned by this user, and is set to 0700.
// Answers false, with an empty path, when it cannot be had.

#include "foundation/text/LString.h"

bool LGetRuntimeFolder(LShortString& path);
