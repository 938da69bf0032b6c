#include "archive/zip/MinizipApi.h"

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

// In the table's order; the first one missing stops the loading.
bool ResolveAll(MinizipApi& api, void* h) {
    return Resolve(h, "zipOpen64", api.zipOpen64) && Resolve(h, "zipOpenNewFileInZip3_64", api.zipOpenNewFileInZip3_64) &&
           Resolve(h, "zipCloseFileInZip", api.zipCloseFileInZip) && Resolve(h, "zipClose", api.zipClose) &&
           Resolve(h, "zipWriteInFileInZip", api.zipWriteInFileInZip) && Resolve(h, "unzOpen64", api.unzOpen64) &&
           Resolve(h, "unzGetGlobalInfo", api.unzGetGlobalInfo) && Resolve(h, "unzGoToFirstFile", api.unzGoToFirstFile) &&
           Resolve(h, "unzGoToNextFile", api.unzGoToNextFile) && Resolve(h, "unzLocateFile", api.unzLocateFile) &&
           Resolve(h, "unzOpenCurrentFile", api.unzOpenCurrentFile) &&
           Resolve(h, "unzReadCurrentFile", api.unzReadCurrentFile) &&
           Resolve(h, "unzGetCurrentFileInfo64", api.unzGetCurrentFileInfo64) &&
           Resolve(h, "unzOpenCurrentFilePassword", api.unzOpenCurrentFilePassword) &&
           Resolve(h, "unzCloseCurrentFile", api.unzCloseCurrentFile) && Resolve(h, "unzClose", api.unzClose) &&
           Resolve(h, "zipOpenNewFileInZip4_64", api.zipOpenNewFileInZip4_64) &&
           Resolve(h, "zipCloseFileInZipRaw64", api.zipCloseFileInZipRaw64) &&
           Resolve(h, "unzOpenCurrentFile3", api.unzOpenCurrentFile3);
}

}  // namespace

MinizipApi& TheMinizipApi() {
    static MinizipApi api;
    return api;
}

bool IsMinizipApiLoaded(const MinizipApi& api) {
    return api.zipOpen64 && api.zipOpenNewFileInZip3_64 && api.zipCloseFileInZip && api.zipClose &&
           api.zipWriteInFileInZip && api.unzOpen64 && api.unzGetGlobalInfo && api.unzGoToFirstFile &&
           api.unzGoToNextFile && api.unzLocateFile && api.unzOpenCurrentFile && api.unzReadCurrentFile &&
           api.unzGetCurrentFileInfo64 && api.unzOpenCurrentFilePassword && api.unzCloseCurrentFile && api.unzClose &&
           api.zipOpenNewFileInZip4_64 && api.zipCloseFileInZipRaw64 && api.unzOpenCurrentFile3;
}

bool LoadMinizipApi(MinizipApi& api) {
    std::lock_guard<std::mutex> hold(api.loading);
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
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        api.handle = nullptr;
        return false;
    }
    if (!ResolveAll(api, handle)) {
        ClearEntryPoints(api);
        api.handle = nullptr;
        return false;
    }
    api.handle = handle;
    return true;
}

bool EnsureMinizipApi() {
    MinizipApi& api = TheMinizipApi();
    LoadMinizipApi(api);
    return IsMinizipApiLoaded(api);
}

void LSetMinizipLibraryForTesting(const char* library) {
    MinizipApi& api = TheMinizipApi();
    std::lock_guard<std::mutex> hold(api.loading);
    LibraryOverride() = library ? library : "";
    ClearEntryPoints(api);
    api.handle = nullptr;
}
