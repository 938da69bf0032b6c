/*
 * Finds a library in the program's own folder, loads it with global symbols and hands back one
 * function of it, with a line on standard error for the step that failed.
 */
#include "app/headless/LProgramLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "foundation/files/LBundle.h"
#include "foundation/files/LPath.h"
#include "foundation/system/LOnDemandLibrary.h"

LProgramLibraryEntry LLoadProgramLibraryEntry(const char* library, const char* entry) {
    LShortString folder, path;
    if (!LGetBundleLibraryPath(folder) || !PathJoin(path, folder.c_str(), library)) {
        std::fprintf(stderr, "Tessary cannot find its library %s.\n", library);
        return nullptr;
    }
    const char* error = nullptr;
    if (LOpenOnDemandLibrary(path.c_str(), RTLD_NOW | RTLD_GLOBAL, &error) == nullptr) {
        std::fprintf(stderr, "Tessary cannot load its library: %s\n", error);
        return nullptr;
    }
    LProgramLibraryEntry run = nullptr;
    // The path and flags are those of the open above, so a failure here is put down to the entry's
    // name.
    if (LLoadOnDemandFunctions(path.c_str(), RTLD_NOW | RTLD_GLOBAL, {LOnDemandEntry(entry, run)}) !=
        LOnDemandLoad::Loaded)
        std::fprintf(stderr, "Tessary's library %s has no entry: %s\n", library, entry);
    return run;
}
