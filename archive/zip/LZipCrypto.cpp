/*
 * Implements the traditional ZIP stream cipher on three 32-bit keys seeded from the password. Each
 * data byte is XORed with a byte derived from the keys, which then advance on the plaintext, so
 * bytes must be processed in order. The encryption header goes through the same keys first,
 * leaving them positioned for the entry data.
 */
#include "archive/zip/LZipCrypto.h"

#include <random>
#include <zlib.h>

namespace {

std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t byte) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

LZipCryptoKeys::LZipCryptoKeys(const char* password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
    for (const char* p = password ? password : ""; *p; ++p) Update(static_cast<std::uint8_t>(*p));
}

std::uint8_t LZipCryptoKeys::StreamByte() const {
    // For an empty password keys_[2] is 0x34567890, so temp is 0x7892 and the result 0xAB.
    std::uint32_t temp = (keys_[2] & 0xFFFF) | 2;
    return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

void LZipCryptoKeys::Update(std::uint8_t plain) {
    keys_[0] = Crc32Byte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = Crc32Byte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

void LZipCryptoKeys::Encrypt(std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // Kept because Update needs the plaintext, which the next line overwrites.
        std::uint8_t plain = data[i];
        data[i] = plain ^ StreamByte();
        Update(plain);
    }
}

void LZipCryptoKeys::Decrypt(std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        data[i] ^= StreamByte();
        Update(data[i]);
    }
}

std::uint8_t LZipCryptoCheckByte(std::uint32_t crc, std::uint16_t dosTime, std::uint16_t flags) {
    // With bit 3 set the CRC follows the data, so the time's high byte stands in: 0x5A21 gives
    // 0x5A.
    if (flags & 0x0008) return static_cast<std::uint8_t>(dosTime >> 8);
    return static_cast<std::uint8_t>(crc >> 24);
}

void LZipCryptoMakeHeader(LZipCryptoKeys& keys, std::uint8_t checkByte, std::uint8_t (&header)[kZipCryptoHeaderSize]) {
    std::random_device random;
    for (std::size_t i = 0; i + 1 < kZipCryptoHeaderSize; ++i) header[i] = static_cast<std::uint8_t>(random());
    header[kZipCryptoHeaderSize - 1] = checkByte;
    keys.Encrypt(header, kZipCryptoHeaderSize);
}

bool LZipCryptoCheckHeader(LZipCryptoKeys& keys, std::uint8_t (&header)[kZipCryptoHeaderSize], std::uint8_t checkByte) {
    keys.Decrypt(header, kZipCryptoHeaderSize);
    // One byte is compared, so about 1 in 256 wrong passwords still match.
    return header[kZipCryptoHeaderSize - 1] == checkByte;
}
