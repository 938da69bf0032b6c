/*
 * Opens the minizip library on first need and fills one process-wide table of function pointers.
 * LoadMinizipApi works under the table's lock, picks the library from the test override or the
 * component registry, and has LoadEntryPoints fill the table. The handle doubles as the sign of a
 * complete table, so it must not be set while pointers are missing.
 */
#include "archive/zip/MinizipApi.h"

#include <dlfcn.h>
#include <string>

#include "foundation/components/LComponents.h"
#include "foundation/system/LOnDemandLibrary.h"

namespace {

// Read and written with the table's lock held. An empty string means that the component registry
// decides.
std::string& LibraryOverride() {
    static std::string library;
    return library;
}

void ClearEntryPoints(MinizipApi& api) {
    api.zipOpen64 = nullptr;
    api.zipOpenNewFileInZip3_64 = nullptr;
    api.zipCloseFileInZip = nullptr;
    api.zipClose = nullptr;
    api.zipWriteInFileInZip = nullptr;
    api.unzOpen64 = nullptr;
    api.unzGetGlobalInfo = nullptr;
    api.unzGoToFirstFile = nullptr;
    api.unzGoToNextFile = nullptr;
    api.unzLocateFile = nullptr;
    api.unzOpenCurrentFile = nullptr;
    api.unzReadCurrentFile = nullptr;
    api.unzGetCurrentFileInfo64 = nullptr;
    api.unzOpenCurrentFilePassword = nullptr;
    api.unzCloseCurrentFile = nullptr;
    api.unzClose = nullptr;
    api.zipOpenNewFileInZip4_64 = nullptr;
    api.zipCloseFileInZipRaw64 = nullptr;
    api.unzOpenCurrentFile3 = nullptr;
}

// Every entry point, or none.
bool LoadEntryPoints(MinizipApi& api, const char* library) {
    // RTLD_LAZY leaves function symbols to be bound at their first call; RTLD_GLOBAL offers the
    // library's symbols to libraries loaded after it.
    return LLoadOnDemandFunctions(
               library, RTLD_LAZY | RTLD_GLOBAL,
               {L_ON_DEMAND_SLOT(api, zipOpen64), L_ON_DEMAND_SLOT(api, zipOpenNewFileInZip3_64),
                L_ON_DEMAND_SLOT(api, zipCloseFileInZip), L_ON_DEMAND_SLOT(api, zipClose),
                L_ON_DEMAND_SLOT(api, zipWriteInFileInZip), L_ON_DEMAND_SLOT(api, unzOpen64),
                L_ON_DEMAND_SLOT(api, unzGetGlobalInfo), L_ON_DEMAND_SLOT(api, unzGoToFirstFile),
                L_ON_DEMAND_SLOT(api, unzGoToNextFile), L_ON_DEMAND_SLOT(api, unzLocateFile),
                L_ON_DEMAND_SLOT(api, unzOpenCurrentFile), L_ON_DEMAND_SLOT(api, unzReadCurrentFile),
                L_ON_DEMAND_SLOT(api, unzGetCurrentFileInfo64), L_ON_DEMAND_SLOT(api, unzOpenCurrentFilePassword),
                L_ON_DEMAND_SLOT(api, unzCloseCurrentFile), L_ON_DEMAND_SLOT(api, unzClose),
                L_ON_DEMAND_SLOT(api, zipOpenNewFileInZip4_64), L_ON_DEMAND_SLOT(api, zipCloseFileInZipRaw64),
                L_ON_DEMAND_SLOT(api, unzOpenCurrentFile3)},
               &api.handle) == LOnDemandLoad::Loaded;
}

}  // namespace

MinizipApi& TheMinizipApi() {
    static MinizipApi api;
    return api;
}

// The table is filled whole or not at all, with the handle last.
bool IsMinizipApiLoaded(const MinizipApi& api) { return api.handle != nullptr; }

bool LoadMinizipApi(MinizipApi& api) {
    std::lock_guard<std::mutex> hold(api.loading);
    // Asked under the lock, so a thread that waited for another's load finds the full table and
    // does not load again.
    if (IsMinizipApiLoaded(api)) return true;
    std::string library = LibraryOverride();
    if (library.empty()) {
        LShortString path;
        bool present = ResolveComponentPath("minizip2x64", path);
        if (path.IsEmpty()) return true;  // a component the registry does not know
        if (!present) {
            api.handle = nullptr;
            return false;
        }
        library = path.c_str();
    }
    return LoadEntryPoints(api, library.c_str());
}

bool EnsureMinizipApi() {
    MinizipApi& api = TheMinizipApi();
    // The result is not used, because it is also true for an unknown component, where the table
    // stays empty. The handle gives the answer.
    LoadMinizipApi(api);
    return IsMinizipApiLoaded(api);
}

void LSetMinizipLibraryForTesting(const char* library) {
    MinizipApi& api = TheMinizipApi();
    std::lock_guard<std::mutex> hold(api.loading);
    LibraryOverride() = library ? library : "";
    // The lock holds off loads, not calls through the pointers, so no other thread may be using
    // the table at this point.
    ClearEntryPoints(api);
    api.handle = nullptr;
}
