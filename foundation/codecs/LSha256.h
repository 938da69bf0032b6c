#pragma once
// SHA-256 digests: as 64 lower-case hexadecimal characters, or as bytes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

using LSha256Digest = std::array<unsigned char, 32>;

// The digest of a file's contents; false (and an empty text) when the file
// cannot be read.
bool LSha256OfFile(const char* path, std::string& hex);
// The digest of bytes in memory; empty when it cannot be made.
std::string LSha256OfBytes(const void* bytes, std::size_t length);
// The same digest as its 32 bytes; none when it cannot be made.
std::optional<LSha256Digest> LSha256DigestOfBytes(const void* bytes, std::size_t length);
