#pragma once
// The base of the archive classes that read gzip through the zlib library
// (the single-file gzip archive and the tar archive): constructing it loads
// the library's table (LZlibLibrary). When that fails the object is not
// ready and errorText says why ("Failed to load %s.", ...).

#include "archive/LArchiveBase.h"

class LZlibArchiveBase : public LArchiveBase {
public:
    LZlibArchiveBase();

    // The zlib table is loaded (the factory's ready flag follows it).
    bool loaded = false;
};
