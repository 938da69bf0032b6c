#pragma once
// System libraries that only some work needs (OpenSSL's TLS and digest
// libraries), loaded the first time one of their functions is called rather
// than at every start: a short run, such as a command word that unzips one
// file, spends more on loading and relocating them than on its work.
//
// The program is not linked with such a library. A file of its functions
// defines each one it calls, under the library's own name and signature (the
// library's header declares it, so a wrong signature does not compile), with
// L_ON_DEMAND_FUNCTION. The definitions are hidden: the program's calls reach
// them, nothing outside the program does, and each looks the library's own
// function up once.

// The address of the function `name` in the system library `soname` (a
// file name the dynamic loader finds, such as "libssl.so.3"), which is
// loaded on the first call and stays loaded. A library or function that is
// not there ends the process with status 127 and the loader's message, as
// the loader ends a program whose library is missing at its start.
void* LOnDemandFunction(const char* soname, const char* name);

#define L_ON_DEMAND_FUNCTION(soname, result, name, parameters, arguments)                               \
    extern "C" __attribute__((visibility("hidden"))) result name parameters {                           \
        using Function = result(*) parameters;                                                          \
        static const Function function = reinterpret_cast<Function>(LOnDemandFunction(soname, #name)); \
        return function arguments;                                                                      \
    }
