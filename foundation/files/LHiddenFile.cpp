/*
 * Scans the text backwards for its last component, skipping trailing separators, so "/a/.git/" is
 * judged by ".git".
 */
#include "foundation/files/LHiddenFile.h"

#include <cstring>

bool LIsFileHidden(const char* path) {
    if (path == nullptr) return false;
    std::size_t length = std::strlen(path);
    while (length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\')) --length;
    std::size_t start = length;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
    std::size_t nameLength = length - start;
    // The empty-name test comes first: "/" leaves no first byte to judge.
    if (nameLength == 0 || path[start] != '.') return false;
    if (nameLength == 1 || (nameLength == 2 && path[start + 1] == '.')) return false;
    return true;
}
