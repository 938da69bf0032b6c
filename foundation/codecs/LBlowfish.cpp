/*
 * Expands a key into the P and S tables and runs 64-bit blocks through sixteen rounds with them.
 * The key must be set before a block or buffer is processed; afterwards the context is only read.
 * Key setup itself uses the block encryption, so a change to the rounds also changes every table
 * made from a key. The buffer functions share one loop that fixes the byte order and hands each
 * block to the chosen direction.
 */
#include "foundation/codecs/LBlowfish.h"

#include <cstring>

#include "foundation/codecs/LBlowfishTables.h"

namespace {

constexpr int kRounds = 16;

inline std::uint32_t F(const LBlowfishContext* c, std::uint32_t x) {
    // Each byte of x picks a word from its own box. The additions wrap modulo 2^32, which the
    // cipher relies on, so the type must stay unsigned and 32 bits wide.
    return ((c->S[0][x >> 24] + c->S[1][(x >> 16) & 0xFF]) ^ c->S[2][(x >> 8) & 0xFF]) + c->S[3][x & 0xFF];
}

inline std::uint32_t LoadLittleEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void StoreLittleEndian(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

template <typename Cipher>
void ForEachBlock(const LBlowfishContext* context, unsigned char* bytes, std::size_t length, Cipher cipher) {
    // Only whole blocks are taken: with length 20 the blocks at 0 and 8 are processed and bytes 16
    // to 19 stay.
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint32_t left = LoadLittleEndian(bytes + i);
        std::uint32_t right = LoadLittleEndian(bytes + i + 4);
        cipher(context, &left, &right);
        StoreLittleEndian(bytes + i, left);
        StoreLittleEndian(bytes + i + 4, right);
    }
}

}  // namespace

void BlowfishSetKey(LBlowfishContext* context, const char* key) {
    std::size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0) return;
    const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key);

    // Start from the initial tables each time, so that nothing of an earlier key remains.
    std::memcpy(context->P, kBlowfishInitialP, sizeof context->P);
    std::memcpy(context->S, kBlowfishInitialS, sizeof context->S);

    std::size_t at = 0;
    for (auto& p : context->P) {
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            // Key bytes are packed most significant first and wrap round: "abc" gives 0x61626361,
            // then 0x62636162. The 18 words take 72 bytes, so later key bytes have no effect.
            word = (word << 8) | keyBytes[at];
            at = (at + 1) % keyLength;
        }
        p ^= word;
    }

    // The halves are never reset: each encryption takes the previous output and uses the tables as
    // replaced so far. P must therefore be filled before S, and both in index order.
    std::uint32_t left = 0, right = 0;
    for (int i = 0; i < kRounds + 2; i += 2) {
        BlowfishEncryptBlock(context, &left, &right);
        context->P[i] = left;
        context->P[i + 1] = right;
    }
    for (auto& box : context->S) {
        for (int i = 0; i < 256; i += 2) {
            BlowfishEncryptBlock(context, &left, &right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void BlowfishEncryptBlock(const LBlowfishContext* context, std::uint32_t* left, std::uint32_t* right) {
    std::uint32_t l = *left, r = *right;
    l ^= context->P[0];
    // Two rounds per pass let l and r trade roles without a swap. The halves are crossed once,
    // when the results are stored.
    for (int i = 1; i <= kRounds; i += 2) {
        r ^= F(context, l) ^ context->P[i];
        l ^= F(context, r) ^ context->P[i + 1];
    }
    r ^= context->P[kRounds + 1];
    *left = r;
    *right = l;
}

void BlowfishDecryptBlock(const LBlowfishContext* context, std::uint32_t* left, std::uint32_t* right) {
    std::uint32_t l = *left, r = *right;
    // The same rounds with P taken from 17 down to 0 undo the encryption; F is not inverted.
    l ^= context->P[kRounds + 1];
    for (int i = kRounds; i >= 1; i -= 2) {
        r ^= F(context, l) ^ context->P[i];
        l ^= F(context, r) ^ context->P[i - 1];
    }
    r ^= context->P[0];
    *left = r;
    *right = l;
}

void BlowfishEncryptBuffer(const LBlowfishContext* context, unsigned char* bytes, std::size_t length) {
    ForEachBlock(context, bytes, length, BlowfishEncryptBlock);
}

void BlowfishDecryptBuffer(const LBlowfishContext* context, unsigned char* bytes, std::size_t length) {
    ForEachBlock(context, bytes, length, BlowfishDecryptBlock);
}
