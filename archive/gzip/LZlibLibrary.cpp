#include "archive/gzip/LZlibLibrary.h"

#include <dlfcn.h>

#include <string>

#include "foundation/components/LComponents.h"

namespace {

std::string& LibraryOverride() {
    static std::string library;
    return library;
}

template <typename Pointer>
bool Resolve(void* handle, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(dlsym(handle, name));
    return pointer != nullptr;
}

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

bool IsLoaded(const LZlibApi& api) {
    return api.gzopen && api.gzdopen && api.gzclose && api.gzread && api.gzeof && api.gzdirect && api.gzerror &&
           api.gzbuffer && api.gzoffset;
}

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
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        api.loadError.Format("Failed to load %s.", library.c_str());
        return false;
    }
    // Every symbol is resolved (no early stop), so each pointer is either set or null.
    bool all = true;
    all &= Resolve(handle, "gzopen", api.gzopen);
    all &= Resolve(handle, "gzdopen", api.gzdopen);
    all &= Resolve(handle, "gzclose", api.gzclose);
    all &= Resolve(handle, "gzread", api.gzread);
    all &= Resolve(handle, "gzeof", api.gzeof);
    all &= Resolve(handle, "gzdirect", api.gzdirect);
    all &= Resolve(handle, "gzerror", api.gzerror);
    all &= Resolve(handle, "gzbuffer", api.gzbuffer);
    all &= Resolve(handle, "gzoffset", api.gzoffset);
    if (!all) {
        Clear(api);
        dlclose(handle);
        api.loadError.Format("Unable to load function from: %s.", library.c_str());
        return false;
    }
    api.handle = handle;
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
    const bool loaded = IsLoaded(api) || Load(api);
    if (!loaded && errorText != nullptr) *errorText = api.loadError;
    return loaded;
}

void LSetZlibLibraryForTesting(const char* library) {
    LZlibApi& api = TheZlibApi();
    std::lock_guard<std::mutex> hold(api.loading);
    LibraryOverride() = library ? library : "";
    Clear(api);
}
