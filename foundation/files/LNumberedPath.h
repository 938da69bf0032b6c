#pragma once
// Free names of the form "name.ext", "name (1).ext", "name (2).ext", ...

#include "foundation/text/LString.h"

// The first path PathJoin(folder, name, extension) at which nothing exists
// (a dangling link counts as something), trying the name itself and then the
// name followed by a blank and (1), (2), ... before the extension. False when
// no free name fits 4,095 bytes, or none of the first 10,000 is free.
bool LMakeUniqueNumberedPath(LShortString& path, const char* folder, const char* name, const char* extension);
