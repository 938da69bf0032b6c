#pragma once
// Disk images (.dmg). This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"

class LDMGArchive : public LUnavailableArchive {
public:
    LDMGArchive() : LUnavailableArchive("DMG") {}
    const char* GetClassName() override { return "LDMGArchive"; }
};
