#pragma once
// SHA-256 digests, as 64 lower-case hexadecimal characters.

#include <array>
#include <cstddef>
#include <string>

using LSha256Digest = std::array<unsigned char, 32>;

// The digest of a file's contents; false (and an empty text) when the file
// cannot be read.
bool LSha256OfFile(const char* path, std::string& hex);
// The digest of bytes in memory.
std::string LSha256OfBytes(const void* bytes, std::size_t length);
// The same digest as its 32 bytes.
LSha256Digest LSha256DigestOfBytes(const void* bytes, std::size_t length);
