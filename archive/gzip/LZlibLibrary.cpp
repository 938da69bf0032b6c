/*
 * Fills the process-wide zlib table on first need. LEnsureZlibApi takes the mutex, and Load picks
 * the library, resolves nine functions and leaves a text in loadError on failure. A non-null
 * handle marks the table as loaded, so code that calls through the table must first have had true
 * from LEnsureZlibApi.
 */
#include "archive/gzip/LZlibLibrary.h"

#include <dlfcn.h>

#include <string>

#include "foundation/components/LComponents.h"
#include "foundation/system/LOnDemandLibrary.h"

namespace {

std::string& LibraryOverride() {
    static std::string library;
    return library;
}

// The mutex member makes the struct non-assignable, so the pointers are reset one by one;
// loadError stays as it was.
void Clear(LZlibApi& api) {
    api.handle = nullptr;
    api.gzopen = nullptr;
    api.gzdopen = nullptr;
    api.gzclose = nullptr;
    api.gzread = nullptr;
    api.gzeof = nullptr;
    api.gzdirect = nullptr;
    api.gzerror = nullptr;
    api.gzbuffer = nullptr;
    api.gzoffset = nullptr;
}

// Expects api.loading to be held, as LEnsureZlibApi does, since it writes the shared table and
// reads the override.
bool Load(LZlibApi& api) {
    std::string library = LibraryOverride();
    if (library.empty()) {
        LShortString path;
        const bool present = ResolveComponentPath("zlib1x64", path);
        if (!present) {
            api.loadError.Format("The following file is missing: %s.\r\nPlease reinstall Tessary.",
                                 path.IsEmpty() ? "zlib1x64" : path.c_str());
            return false;
        }
        library = path.c_str();
    }
    const LOnDemandLoad load = LLoadOnDemandFunctions(
        library.c_str(), RTLD_LAZY | RTLD_GLOBAL,
        {L_ON_DEMAND_SLOT(api, gzopen), L_ON_DEMAND_SLOT(api, gzdopen), L_ON_DEMAND_SLOT(api, gzclose),
         L_ON_DEMAND_SLOT(api, gzread), L_ON_DEMAND_SLOT(api, gzeof), L_ON_DEMAND_SLOT(api, gzdirect),
         L_ON_DEMAND_SLOT(api, gzerror), L_ON_DEMAND_SLOT(api, gzbuffer), L_ON_DEMAND_SLOT(api, gzoffset)},
        &api.handle);
    if (load == LOnDemandLoad::NotOpened) {
        api.loadError.Format("Failed to load %s.", library.c_str());
        return false;
    }
    if (load == LOnDemandLoad::FunctionMissing) {
        api.loadError.Format("Unable to load function from: %s.", library.c_str());
        return false;
    }
    api.loadError.Set("");
    return true;
}

}  // namespace

LZlibApi& TheZlibApi() {
    static LZlibApi api;
    return api;
}

bool LEnsureZlibApi(LShortString* errorText) {
    LZlibApi& api = TheZlibApi();
    std::lock_guard<std::mutex> hold(api.loading);
    // Success is remembered by the handle alone, so after a failed load the next call tries again.
    const bool loaded = api.handle != nullptr || Load(api);
    if (!loaded && errorText != nullptr) *errorText = api.loadError;
    return loaded;
}

// Must not run while a stream is open: LGZipStream::Close would then call through a null gzclose.
void LSetZlibLibraryForTesting(const char* library) {
    LZlibApi& api = TheZlibApi();
    std::lock_guard<std::mutex> hold(api.loading);
    LibraryOverride() = library ? library : "";
    Clear(api);
}
