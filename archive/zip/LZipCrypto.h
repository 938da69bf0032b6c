#pragma once
// The traditional encryption of zip entries ("ZipCrypto").
//
// The minizip library on this system cannot decrypt, and what it encrypts
// nobody can read, so the zip engine uses it in raw mode and does this part
// itself. An encrypted entry's data is a 12-byte header (11 random bytes and
// a check byte) followed by the compressed data, all passed through the
// cipher whose three keys start from the password.
//
// The check byte is the top byte of the entry's CRC-32, except when the entry
// has its sizes in a data descriptor (flag bit 3): then it is bits 8-15 of the
// entry's MS-DOS time. With that rule entries written by zip, zipcloak and
// 7-Zip are read alike.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kZipCryptoHeaderSize = 12;

class LZipCryptoKeys {
public:
    // Keys for the password (its bytes up to the terminator).
    explicit LZipCryptoKeys(const char* password);

    void Encrypt(std::uint8_t* data, std::size_t length);
    void Decrypt(std::uint8_t* data, std::size_t length);

private:
    std::uint8_t StreamByte() const;
    void Update(std::uint8_t plain);

    std::uint32_t keys_[3];
};

// The check byte of an entry.
std::uint8_t LZipCryptoCheckByte(std::uint32_t crc, std::uint16_t dosTime, std::uint16_t flags);

// Fills the header with 11 random bytes and the check byte, encrypted.
void LZipCryptoMakeHeader(LZipCryptoKeys& keys, std::uint8_t checkByte, std::uint8_t (&header)[kZipCryptoHeaderSize]);

// Decrypts the header in place; true when its last byte is the check byte
// (a wrong password passes this test once in 256 tries: the CRC of the
// decrypted data decides in the end).
bool LZipCryptoCheckHeader(LZipCryptoKeys& keys, std::uint8_t (&header)[kZipCryptoHeaderSize], std::uint8_t checkByte);
