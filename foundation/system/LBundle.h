#pragma once
// Where the running program is installed.
//
// The executable is <prefix>/bin/<program>; the installed program's other
// parts lie beside it: resources in <prefix>/share/tessary/resources, private
// libraries in <prefix>/lib/tessary. The executable comes from /proc/self/exe
// (links already resolved by the kernel).
//
// Every function takes the root of the file system that holds /proc (null or
// "" for the real one) so that tests can use a fake tree. Paths that do not
// fit the caller's buffer are not cut: the answer is false and the buffer "".

#include <cstddef>

// The running program's executable.
bool LGetExecutablePath(char* out, std::size_t size, const char* root = nullptr);
// The installation prefix: the folder above the executable's folder.
bool LGetBundlePath(char* out, std::size_t size, const char* root = nullptr);
// <prefix>/share/tessary/resources
bool LGetResourcesPath(char* out, std::size_t size, const char* root = nullptr);
// <prefix>/lib/tessary
bool LGetPrivateLibrariesPath(char* out, std::size_t size, const char* root = nullptr);
