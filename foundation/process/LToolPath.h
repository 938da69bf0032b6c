#pragma once
// Finding a tool by name.

#include "foundation/text/LString.h"

// A name that starts with "/" is copied unchanged. Any other name holding a
// "/" is taken as it is when it names an executable file. A plain name is
// looked up in the folders of PATH (empty entries skipped; /usr/local/bin,
// /usr/bin and /bin when PATH is unset): the first executable regular file
// wins. Answers false, with an empty path, when nothing was found or the path
// would not fit 4,095 bytes.
bool ResolveToolPath(LShortString& path, const char* name);
