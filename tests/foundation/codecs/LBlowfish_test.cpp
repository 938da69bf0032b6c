/*
 * Checks the Blowfish functions against known vectors, first on single blocks held as two 32-bit
 * halves, then on byte buffers. Both levels use the same key setup but differ in byte order: the
 * vectors are read big-endian, while buffers store each half with its low byte first. The helpers
 * convert between these forms, so one table serves both tests.
 */
#include "foundation/codecs/LBlowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Bytes(std::uint64_t value) {
    std::string out(8, '\0');
    // The highest byte comes first: 0x0123456789ABCDEF becomes 01 23 45 67 89 AB CD EF.
    for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (56 - 8 * i));
    return out;
}

// The published test vectors (key, plain block, cipher block; halves read
// big-endian). Only keys without a zero byte: the key is a text.
struct Vector {
    // Handed over as a C string, so its length is found by the first zero byte.
    std::string key;
    std::uint64_t plain;
    std::uint64_t cipher;
};

const Vector kVectors[] = {
    {Bytes(0xFFFFFFFFFFFFFFFF), 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {Bytes(0x1111111111111111), 0x1111111111111111, 0x2466DD878B963C9D},
    {Bytes(0x0123456789ABCDEF), 0x1111111111111111, 0x61F9C3802281B096},
    {Bytes(0x1111111111111111), 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {Bytes(0xFEDCBA9876543210), 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {Bytes(0x7CA110454A1A6E57), 0x01A1D6D039776742, 0x59C68245EB05282B},
    {Bytes(0x0131D9619DC1376E), 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {"abcdefghijklmnopqrstuvwxyz", 0x424C4F5746495348, 0x324ED0FEF413A203},
};

// One block in the stored-value layout: each half's bytes little-endian.
void PutLittleEndianHalves(unsigned char* out, std::uint64_t block) {
    // The high half still comes first; only the bytes within a half are reversed.
    // 0x0123456789ABCDEF is stored as 67 45 23 01 EF CD AB 89.
    for (int half = 0; half < 2; ++half) {
        std::uint32_t word = static_cast<std::uint32_t>(block >> (32 - 32 * half));
        for (int i = 0; i < 4; ++i) out[4 * half + i] = static_cast<unsigned char>(word >> (8 * i));
    }
}

}  // namespace

TEST(Blowfish, PublishedVectorsOnBlockHalves) {
    for (const Vector& v : kVectors) {
        LBlowfishContext context;
        BlowfishSetKey(&context, v.key.c_str());
        std::uint32_t left = static_cast<std::uint32_t>(v.plain >> 32), right = static_cast<std::uint32_t>(v.plain);
        BlowfishEncryptBlock(&context, &left, &right);
        // The left half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ((std::uint64_t(left) << 32) | right, v.cipher) << std::hex << v.plain;
        // Works on the halves the encryption has just overwritten, so it must bring back the plain
        // block.
        BlowfishDecryptBlock(&context, &left, &right);
        EXPECT_EQ((std::uint64_t(left) << 32) | right, v.plain);
    }
}

TEST(Blowfish, BuffersUseLittleEndianHalvesBlockByBlock) {
    for (const Vector& v : kVectors) {
        LBlowfishContext context;
        BlowfishSetKey(&context, v.key.c_str());
        // Two equal blocks and a stray byte: each block is enciphered by
        // itself, and the byte after the last whole block is left alone.
        unsigned char buffer[17], expected[17];
        PutLittleEndianHalves(buffer, v.plain);
        PutLittleEndianHalves(buffer + 8, v.plain);
        buffer[16] = 0xA5;
        PutLittleEndianHalves(expected, v.cipher);
        PutLittleEndianHalves(expected + 8, v.cipher);
        expected[16] = 0xA5;
        // The size passed is 17, not a multiple of 8, to cover the stray byte.
        BlowfishEncryptBuffer(&context, buffer, sizeof buffer);
        EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer)) << std::hex << v.cipher;
        PutLittleEndianHalves(expected, v.plain);
        PutLittleEndianHalves(expected + 8, v.plain);
        BlowfishDecryptBuffer(&context, buffer, sizeof buffer);
        EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));
    }
}

TEST(Blowfish, EmptyKeyLeavesTheContextUntouched) {
    LBlowfishContext context, before;
    // A known pattern in each byte makes a write by the key setup show up in the comparison.
    std::memset(&context, 0x5A, sizeof context);
    before = context;
    BlowfishSetKey(&context, "");
    // A null key has to be accepted and treated like the empty one.
    BlowfishSetKey(&context, nullptr);
    EXPECT_EQ(0, std::memcmp(&context, &before, sizeof context));
}
