#pragma once
// Archives read through the 7-Zip tool. This build cannot read them yet: the object is never ready.

#include "archive/LUnavailableArchive.h"

class L7ZipArchive : public LUnavailableArchive {
public:
    L7ZipArchive() : LUnavailableArchive("7-Zip") {}
    const char* GetClassName() override { return "L7ZipArchive"; }
};
