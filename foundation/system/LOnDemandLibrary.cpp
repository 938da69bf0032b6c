#include "foundation/system/LOnDemandLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

[[noreturn]] void EndForMissing(const char* what) {
    std::fprintf(stderr, "tessary: error while loading shared libraries: %s\n", what ? what : "unknown error");
    std::fflush(stderr);
    std::_Exit(127);
}

}  // namespace

void* LOnDemandFunction(const char* soname, const char* name) {
    static std::mutex mutex;
    // Never unloaded: its functions stay in use until the process ends.
    static auto* handles = new std::unordered_map<std::string, void*>();
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(mutex);
        void*& loaded = (*handles)[soname];
        if (loaded == nullptr) {
            loaded = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
            if (loaded == nullptr) EndForMissing(dlerror());
        }
        handle = loaded;
    }
    dlerror();
    void* function = dlsym(handle, name);
    if (function == nullptr) EndForMissing(dlerror());
    return function;
}
