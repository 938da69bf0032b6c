#pragma once
// Shared libraries that only some work needs, loaded the first time one of
// their functions is needed rather than at every start: a short run, such as
// a command word that unzips one file, spends more on loading and relocating
// them than on its work. Every library the program loads at run time is
// loaded here, in one of two ways.
//
// A system library the program cannot do without once it needs it (OpenSSL's
// TLS and digest libraries, bzip2, xz, the resolver): the program is not
// linked with it. A file of its functions defines each one it calls, under
// the library's own name and signature (the library's header declares it, so
// a wrong signature does not compile), with L_ON_DEMAND_FUNCTION. The
// definitions are hidden: the program's calls reach them, nothing outside the
// program does, and each looks the library's own function up once.
//
// A library whose absence the program reports and survives (the archive
// libraries the components name: minizip, zlib's gzip-file functions, the rar
// library; the window program): a table of pointers typed by the library's
// header, filled by LLoadOnDemandFunctions with all of its functions or none.

#include <initializer_list>

// The library `file` (a name the dynamic loader finds, such as
// "libssl.so.3", or a path), opened with dlopen's `mode` the first time it
// is asked for and kept open until the process ends; the same file asked
// for again gives the same handle. Null when it cannot be opened, with the
// loader's message in `error` (when given).
void* LOpenOnDemandLibrary(const char* file, int mode, const char** error = nullptr);

// The address of the function `name` in the system library `soname`, which
// is loaded on the first call (lazily, its names kept local) and stays
// loaded. A library or function that is not there ends the process with
// status 127 and the loader's message, as the loader ends a program whose
// library is missing at its start.
void* LOnDemandFunction(const char* soname, const char* name);

#define L_ON_DEMAND_FUNCTION(soname, result, name, parameters, arguments)                               \
    extern "C" __attribute__((visibility("hidden"))) result name parameters {                           \
        using Function = result(*) parameters;                                                          \
        static const Function function = reinterpret_cast<Function>(LOnDemandFunction(soname, #name)); \
        return function arguments;                                                                      \
    }

// One pointer of a table and the name of the function it takes.
struct LOnDemandSlot {
    const char* name;
    void** address;
};

// The slot of a table's pointer `function`, named `name` in the library.
// The pointer's type is the library's own (decltype of its declaration).
template <typename Function>
LOnDemandSlot LOnDemandEntry(const char* name, Function& function) {
    return {name, reinterpret_cast<void**>(&function)};
}
// The slot of table.name for the library's function of the same name.
#define L_ON_DEMAND_SLOT(table, name) LOnDemandEntry(#name, (table).name)

enum class LOnDemandLoad {
    Loaded,           // every slot holds its function
    NotOpened,        // the library could not be opened
    FunctionMissing,  // the library lacks one of the functions
};

// Opens `file` (LOpenOnDemandLibrary) and fills every slot with its function.
// Unless the answer is Loaded, every slot is null. handle (when given) gets
// the library's handle, null unless Loaded.
LOnDemandLoad LLoadOnDemandFunctions(const char* file, int mode, std::initializer_list<LOnDemandSlot> slots,
                                     void** handle = nullptr);
