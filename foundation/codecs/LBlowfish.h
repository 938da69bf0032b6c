#pragma once
// The Blowfish block cipher (64-bit blocks, keys of 1 to 72 bytes used
// cyclically) with its published key schedule.
//
// The block functions work on the two 32-bit halves of a block. The buffer
// functions below cut bytes into halves the way the program's stored values
// need it: bytes 0-3 of a block are the left half read as a little-endian word,
// bytes 4-7 the right half likewise (the published test vectors read halves
// big-endian; stored values depend on the little-endian order).

#include <cstddef>
#include <cstdint>

struct LBlowfishContext {
    std::uint32_t P[18];
    std::uint32_t S[4][256];
};

// Initialises the context from the bytes of the key text (its length is
// strlen(key)). An empty or missing key leaves the context untouched.
void BlowfishSetKey(LBlowfishContext* context, const char* key);

// Enciphers or deciphers one block given as its left and right halves.
void BlowfishEncryptBlock(const LBlowfishContext* context, std::uint32_t* left, std::uint32_t* right);
void BlowfishDecryptBlock(const LBlowfishContext* context, std::uint32_t* left, std::uint32_t* right);

// Enciphers or deciphers every whole 8-byte block of the buffer in place,
// each block by itself (no chaining), halves read and written little-endian.
// Bytes after the last whole block are left as they are.
void BlowfishEncryptBuffer(const LBlowfishContext* context, unsigned char* bytes, std::size_t length);
void BlowfishDecryptBuffer(const LBlowfishContext* context, unsigned char* bytes, std::size_t length);
