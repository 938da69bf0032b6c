#include "app/headless/LProgramLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "foundation/files/LBundle.h"
#include "foundation/files/LPath.h"

LProgramLibraryEntry LLoadProgramLibraryEntry(const char* library, const char* entry) {
    LShortString folder, path;
    if (!LGetBundleLibraryPath(folder) || !PathJoin(path, folder.c_str(), library)) {
        std::fprintf(stderr, "Tessary cannot find its library %s.\n", library);
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "Tessary cannot load its library: %s\n", dlerror());
        return nullptr;
    }
    auto* run = reinterpret_cast<LProgramLibraryEntry>(dlsym(handle, entry));
    if (run == nullptr) std::fprintf(stderr, "Tessary's library %s has no entry: %s\n", library, dlerror());
    return run;
}
