#pragma once
// The minizip library, loaded at run time into one process-wide table.
//
// The program does not link minizip: the component "minizip2x64" is
// resolved (libminizip.so.1 on this system) and opened the first time a
// routine needs it (foundation/system/LOnDemandLibrary.h); the library is
// never unloaded. Besides the
// sixteen entry points of the table's classic layout, the raw-mode entry
// points are loaded too: the zip engine encrypts and decrypts entries itself
// (LZipCrypto.h) and hands minizip only the raw bytes.

#include <mutex>

#include <minizip/unzip.h>
#include <minizip/zip.h>

struct MinizipApi {
    void* handle = nullptr;

    decltype(&::zipOpen64) zipOpen64 = nullptr;
    decltype(&::zipOpenNewFileInZip3_64) zipOpenNewFileInZip3_64 = nullptr;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip = nullptr;
    decltype(&::zipClose) zipClose = nullptr;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip = nullptr;
    decltype(&::unzOpen64) unzOpen64 = nullptr;
    decltype(&::unzGetGlobalInfo) unzGetGlobalInfo = nullptr;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile = nullptr;
    decltype(&::unzGoToNextFile) unzGoToNextFile = nullptr;
    decltype(&::unzLocateFile) unzLocateFile = nullptr;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile = nullptr;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile = nullptr;
    decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64 = nullptr;
    decltype(&::unzOpenCurrentFilePassword) unzOpenCurrentFilePassword = nullptr;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile = nullptr;
    decltype(&::unzClose) unzClose = nullptr;
    // Raw mode.
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64 = nullptr;
    decltype(&::zipCloseFileInZipRaw64) zipCloseFileInZipRaw64 = nullptr;
    decltype(&::unzOpenCurrentFile3) unzOpenCurrentFile3 = nullptr;

    std::mutex loading;
};

// The one table of the process.
MinizipApi& TheMinizipApi();

// True when the table is complete already; otherwise resolves the component
// and loads the library: false when it cannot be found or opened, or lacks an
// entry point (the table then stays empty). A component that the registry
// does not know answers true and leaves the table as it is.
bool LoadMinizipApi(MinizipApi& api);
// True when every entry point is set.
bool IsMinizipApiLoaded(const MinizipApi& api);
// Loads the table when needed and answers whether it is complete.
bool EnsureMinizipApi();

// Test hook: the library to open instead of the component's (null: the
// component again). The table is emptied so that the next use loads anew.
void LSetMinizipLibraryForTesting(const char* library);
