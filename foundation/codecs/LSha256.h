#pragma once
// SHA-256 digests, as 64 lower-case hexadecimal characters.

#include <cstddef>
#include <string>

// The digest of a file's contents; false (and an empty text) when the file
// cannot be read.
bool LSha256OfFile(const char* path, std::string& hex);
// The digest of bytes in memory.
std::string LSha256OfBytes(const void* bytes, std::size_t length);
