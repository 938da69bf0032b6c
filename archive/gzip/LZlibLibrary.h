#pragma once
// The zlib library's gzip-file functions, loaded at run time into one
// process-wide table.
//
// The component "zlib1x64" (libz.so.1 here) is opened the first time an
// archive needs it and never unloaded (foundation/system/LOnDemandLibrary.h);
// the table is filled whole or not at all. On this system that is the zlib
// the program is linked with, so the table reaches the one copy already in
// the process. Besides the functions every
// gzip reader needs (gzopen, gzread, gzeof, gzclose), the table takes the
// ones that make reading sound: gzdopen (open our own descriptor, with
// close-on-exec and a lock), gzdirect (a file that is not gzip at all, which
// gzread would otherwise hand back byte for byte), gzerror (a damaged or cut
// stream, which gzread reports only there), gzbuffer and gzoffset (large
// reads, progress by the compressed bytes consumed).

#include <mutex>

#include <zlib.h>

#include "foundation/text/LString.h"

struct LZlibApi {
    void* handle = nullptr;
    decltype(&::gzopen) gzopen = nullptr;
    decltype(&::gzdopen) gzdopen = nullptr;
    decltype(&::gzclose) gzclose = nullptr;
    decltype(&::gzread) gzread = nullptr;
    decltype(&::gzeof) gzeof = nullptr;
    decltype(&::gzdirect) gzdirect = nullptr;
    decltype(&::gzerror) gzerror = nullptr;
    decltype(&::gzbuffer) gzbuffer = nullptr;
    decltype(&::gzoffset) gzoffset = nullptr;

    // Set once a load failed: why (one of the texts below).
    LShortString loadError;
    std::mutex loading;
};

// The one table of the process.
LZlibApi& TheZlibApi();

// Loads the table when needed: true when every entry point is there.
// Otherwise errorText (when given) gets "The following file is missing:
// %s.\r\nPlease reinstall Tessary.", "Failed to load %s." or "Unable to load
// function from: %s." with the library's name.
bool LEnsureZlibApi(LShortString* errorText = nullptr);

// Test hook: the library to open instead of the component's (null: the
// component again); the table is emptied so that the next use loads anew.
void LSetZlibLibraryForTesting(const char* library);
