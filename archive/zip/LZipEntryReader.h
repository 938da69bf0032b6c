#pragma once
// Reading the data of zip entries straight from the archive's bytes.
//
// LZipEntryDecoder turns an entry's stored bytes into its contents: it
// decrypts the traditional cipher (when the entry is encrypted), inflates
// deflated data or decompresses bzip2 data, and checks size and CRC-32 at the
// end. It never hands on more than the size the entry states: an entry that
// unpacks to more fails the moment it does, so a small entry cannot fill the
// disk. It is fed in pieces and serves every reader of entry data in the zip
// engine.
//
// LZipEntryReader reads whole entries of an archive whose central directory
// was read once: the local header at the entry's offset, then its data, in
// large sequential reads. Extraction and password tests use it, so they never
// walk the directory again for each entry. Every entry's bytes are read
// once: the CRC-32 is taken from the bytes handed to the writer, so what is
// checked is what was written.
//
// Both answer the codes of the minizip routines (MinizipRoutines.h):
// kMinizipOk, kMinizipWrongPassword (no password, or the check byte did not
// match), kMinizipUnsupportedMethod, kMinizipWriteError (the writer refused),
// kMinizipNoMemory, kMinizipBeyondStatedSize (the data unpacks to more than
// the entry states), kMinizipOverlap (the entry's data runs into the next
// entry), and minizip's UNZ_BADZIPFILE (damaged data) and UNZ_CRCERROR (the
// contents do not match the stored size or CRC).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "archive/zip/LZipCrypto.h"

struct libdeflate_decompressor;
struct z_stream_s;
struct LZipDirectoryEntry;
class LZipVolumeSet;

// Receives an entry's contents in order; false stops the reading.
using LZipDataWriter = std::function<bool(const std::uint8_t* data, std::size_t length)>;

class LZipEntryDecoder {
public:
    LZipEntryDecoder();
    ~LZipEntryDecoder();
    LZipEntryDecoder(const LZipEntryDecoder&) = delete;
    LZipEntryDecoder& operator=(const LZipEntryDecoder&) = delete;

    // Starts an entry: method 0 (stored), 8 (deflated) or 12 (bzip2) that
    // unpacks to statedSize bytes; with encrypted, the password (null or
    // empty: kMinizipWrongPassword) and the check byte (LZipCryptoCheckByte)
    // the 12-byte cipher header must end in.
    int Begin(std::uint16_t method, bool encrypted, const char* password, std::uint8_t checkByte,
              std::uint64_t statedSize);
    // The next stored bytes (decrypted in place); the contents go to the writer.
    int Feed(std::uint8_t* data, std::size_t length, const LZipDataWriter& write);
    // Every stored byte of the entry at once, as Feed: a small deflated
    // entry is inflated in one call, much faster than through the stream.
    int FeedWhole(std::uint8_t* data, std::size_t length, const LZipDataWriter& write);
    // After the last stored bytes: the data must have ended, with the stated
    // size and this CRC-32.
    int Finish(std::uint32_t expectedCrc);

private:
    int Deliver(const std::uint8_t* data, std::size_t length, const LZipDataWriter& write);
    int Inflate(std::uint8_t* data, std::size_t length, const LZipDataWriter& write);
    int DecompressBzip2(std::uint8_t* data, std::size_t length, const LZipDataWriter& write);
    void EndBzip2();

    std::unique_ptr<z_stream_s> stream_;
    bool streamReady_ = false;
    libdeflate_decompressor* wholeInflater_ = nullptr;  // made at the first FeedWhole
    struct Bzip2State;
    std::unique_ptr<Bzip2State> bzip2_;
    bool bzip2Ready_ = false;
    std::unique_ptr<std::uint8_t[]> out_;
    std::size_t outSize_ = 0;
    std::uint16_t method_ = 0;
    bool encrypted_ = false;
    std::optional<LZipCryptoKeys> keys_;
    std::uint8_t header_[kZipCryptoHeaderSize] = {};
    std::size_t headerFill_ = 0;
    std::uint8_t checkByte_ = 0;
    bool streamEnded_ = false;
    std::uint64_t statedSize_ = 0;
    std::uint64_t total_ = 0;
    std::uint32_t crc_ = 0;
};

class LZipEntryReader {
public:
    // The archive's bytes (one file, or the parts of a split archive), and
    // the number of bytes in front of the archive proper (a self-extracting
    // stub) that the stored offsets do not count.
    LZipEntryReader(LZipVolumeSet& volumes, std::uint64_t leadingBytes);
    ~LZipEntryReader();
    LZipEntryReader(const LZipEntryReader&) = delete;
    LZipEntryReader& operator=(const LZipEntryReader&) = delete;

    // Reads the entry's contents into the writer, with the password when the
    // entry is encrypted. The entry's local header, name, extra field and data
    // must end by `limit` (where the next entry begins: LZipEntrySpans).
    int Read(const LZipDirectoryEntry& entry, const char* password, const LZipDataWriter& write,
             std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

private:
    LZipVolumeSet& volumes_;
    std::uint64_t leadingBytes_;
    LZipEntryDecoder decoder_;
    std::unique_ptr<std::uint8_t[]> in_;
    std::size_t inSize_ = 0;
};
