#pragma once
// Single-file gzip archives. This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"

class LGZipArchive : public LUnavailableArchive {
public:
    LGZipArchive() : LUnavailableArchive("Gzip") {}
    const char* GetClassName() override { return "LGZipArchive"; }
};
