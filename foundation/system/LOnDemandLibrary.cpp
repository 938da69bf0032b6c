/*
 * Opens shared libraries at run time and hands out the addresses of their functions. The single
 * lookup and the table fill both go through one process-wide map of handles, so a name that has
 * been opened is not opened again, whichever way asks. The single lookup ends the process on
 * failure, while the table fill reports it and lets the caller go on.
 */
#include "foundation/system/LOnDemandLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// _Exit runs no exit handlers and no static destructors, so the message is flushed by hand before
// it.
[[noreturn]] void EndForMissing(const char* what) {
    std::fprintf(stderr, "tessary: error while loading shared libraries: %s\n", what ? what : "unknown error");
    std::fflush(stderr);
    std::_Exit(127);
}

}  // namespace

void* LOpenOnDemandLibrary(const char* file, int mode, const char** error) {
    static std::mutex mutex;
    // Never unloaded: its functions stay in use until the process ends.
    static auto* handles = new std::unordered_map<std::string, void*>();
    std::lock_guard<std::mutex> hold(mutex);
    // A new name gets a null entry here. A failed open leaves it null, so the next request tries
    // again; once the handle is set, a later call's mode has no effect.
    void*& loaded = (*handles)[file];
    if (loaded == nullptr) {
        loaded = dlopen(file, mode);
        if (loaded == nullptr) {
            const char* why = dlerror();
            if (error != nullptr) *error = why != nullptr ? why : "unknown error";
        }
    }
    return loaded;
}

void* LOnDemandFunction(const char* soname, const char* name) {
    const char* error = nullptr;
    void* handle = LOpenOnDemandLibrary(soname, RTLD_LAZY | RTLD_LOCAL, &error);
    if (handle == nullptr) EndForMissing(error);
    // Drops any earlier error, so that the message read after a failed dlsym belongs to this
    // lookup.
    dlerror();
    void* function = dlsym(handle, name);
    if (function == nullptr) EndForMissing(dlerror());
    return function;
}

LOnDemandLoad LLoadOnDemandFunctions(const char* file, int mode, std::initializer_list<LOnDemandSlot> slots,
                                     void** handle) {
    if (handle != nullptr) *handle = nullptr;
    const auto clear = [&slots] {
        for (const LOnDemandSlot& slot : slots) *slot.address = nullptr;
    };
    void* library = LOpenOnDemandLibrary(file, mode);
    if (library == nullptr) {
        clear();
        return LOnDemandLoad::NotOpened;
    }
    // Looked up first and stored after, so that a table that is loaded again
    // while another thread calls through it never holds a null on the way.
    std::vector<void*> found;
    found.reserve(slots.size());
    for (const LOnDemandSlot& slot : slots) {
        found.push_back(dlsym(library, slot.name));
        if (found.back() == nullptr) {
            clear();
            return LOnDemandLoad::FunctionMissing;
        }
    }
    std::size_t index = 0;
    for (const LOnDemandSlot& slot : slots) *slot.address = found[index++];
    if (handle != nullptr) *handle = library;
    return LOnDemandLoad::Loaded;
}
