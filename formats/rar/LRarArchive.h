#pragma once
// Rar archives. This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"

class LRarArchive : public LUnavailableArchive {
public:
    LRarArchive() : LUnavailableArchive("RAR") {}
    const char* GetClassName() override { return "LRarArchive"; }
};
