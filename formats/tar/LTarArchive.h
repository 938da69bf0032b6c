#pragma once
// Tar archives, plain or gzip-compressed. This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"
#include "foundation/text/LString.h"

class LTarArchive : public LUnavailableArchive {
public:
    LTarArchive() : LUnavailableArchive("Tar") {}
    const char* GetClassName() override { return "LTarArchive"; }

    // The tool that adds files to the archive ("7zip").
    LShortString addingToolName;
};
