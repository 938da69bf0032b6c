#pragma once
// Disc images (.iso, .img). This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"

class LISOArchive : public LUnavailableArchive {
public:
    LISOArchive() : LUnavailableArchive("ISO and IMG") {}
    const char* GetClassName() override { return "LISOArchive"; }
};
