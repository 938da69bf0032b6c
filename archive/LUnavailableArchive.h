#pragma once
// An archive class whose back-end this build does not have yet: its ready
// flag is false and its error text names the format, so the factory can hand
// out the class and the caller reports the text instead of using the object.
// Every operation fails with that text.

#include "archive/LReadOnlyArchive.h"

class LUnavailableArchive : public LReadOnlyArchive {
public:
    // formatName as users know it ("RAR"): the error text becomes
    // "RAR archives are not supported yet."
    explicit LUnavailableArchive(const char* formatName);

    LArchiveResult ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) override;
    LArchiveResult ExtractAll(const char*, const char*, const LExtractOptions&) override;
    LArchiveResult ReadContents(const char*, void*) override;
    int OpenItem(LArchiveItem*, void*) override;
};
