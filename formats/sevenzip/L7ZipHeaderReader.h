#pragma once
// Our own reading of a 7z archive's headers, for listing without the tool.
//
// The reader takes the signature header (its CRC checked), the next header
// (its CRC checked; an encoded header is unpacked through liblzma's raw
// LZMA or LZMA2 decoder and checked against its CRC), the streams info (pack
// sizes, folders with their coders, unpack sizes, substreams) and the files
// info (names, empty streams and files, times, attributes). Each entry then
// becomes the row the tool's plain listing shows for it.
//
// Anything the reader does not know, or cannot show exactly as the tool
// would, makes Open (or Next) answer that the tool must list the archive:
// encrypted headers, data after the archive or missing from it, split
// archives, anti items, external or additional streams, header properties
// it does not know, names the tool would print otherwise (back slashes,
// control characters, unpaired surrogates) and entries whose attributes
// disagree with their kind.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "formats/sevenzip/L7ZipListing.h"

// True when the file starts with the 7z signature.
bool L7ZipHasSignature(const char* path);

// What an extraction needs of an entry beyond its listing row.
struct L7ZipEntryDetails {
    bool hasData = false;        // the entry has a stream of data (an empty file has none)
    bool hasCrc = false;         // the archive stores its data's CRC
    std::uint32_t crc = 0;
    bool hasAttributes = false;  // Windows attributes; bit 15 set: a Unix mode in the high 16 bits
    std::uint32_t attributes = 0;
    bool hasTime = false;        // its modification time, to the 100 ns the archive keeps
    std::int64_t seconds = 0;    // since 1970
    long nanoseconds = 0;
};

class L7ZipHeaderReader {
public:
    enum class Step { Entry, End, Unknown };

    L7ZipHeaderReader();
    ~L7ZipHeaderReader();
    L7ZipHeaderReader(const L7ZipHeaderReader&) = delete;
    L7ZipHeaderReader& operator=(const L7ZipHeaderReader&) = delete;

    // Reads the headers of the archive at path. False when the tool must list
    // it instead.
    bool Open(const char* path);

    // The archive's data is encrypted (some folder has an AES coder): the
    // listing's "Method" names "7zAES".
    bool Encrypted() const;
    // Some folder holds the data of more than one entry: the listing's
    // "Solid = +".
    bool Solid() const;
    std::size_t EntryCount() const;

    // The next entry as the tool's plain listing shows it: its path, size,
    // packed size (the folder's packed data on the first entry of a folder,
    // none on the others), time and kind. Unknown when the entry cannot be
    // shown as the tool shows it: the whole listing then goes to the tool.
    // With details given, they are filled in too.
    Step Next(L7ZipEntry& entry, L7ZipEntryDetails* details = nullptr);

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
};
