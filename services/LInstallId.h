#pragma once
// The installation id: 11 characters of A-Z, a-z and 0-9 under
// "Software"/"IID", made once from the primary network interface's hardware
// address (random bytes when it has none) and 16 bits of the clock. The
// product services send it as "iid" with their web requests.

#include "foundation/text/LString.h"

// The id into out, created first when the setting is empty; answers whether
// it was present (also after creating it).
bool GetInstallId(LShortString& out, const char* sysRoot = "");
// Makes a new id and stores it; answers it. sysRoot is the root of the
// system's /sys ("" for the real one; tests give a folder of their own).
LShortString CreateInstallId(const char* sysRoot = "");
