/*
 * Reads, skips, finds and writes the records of a zip file: local and central headers, data
 * descriptors and the end record. The work is done on an LZipSource with explicit positions; the
 * descriptor versions take the file offset, call those functions and then set the offset
 * themselves. A record's signature gives its fixed size, and its fixed part gives the lengths of
 * the texts behind it. Where the length of an entry's data is unknown or not confirmed, a scan
 * looks for the next believable signature. Sizes that do not fit 32 bits come from the zip64 extra
 * field.
 */
#include "archive/zip/LZipRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include "archive/LTempStorage.h"
#include "foundation/files/LFileBasics.h"

// Only saturated fields are present in the zip64 block, in a fixed order: uncompressed size,
// compressed size, offset, disk. If just the offset is saturated, it therefore sits in the first 8
// bytes. Calling take64 in another order would assign the numbers to the wrong fields.
void LZipApplyZip64Extra(LZip64Values& values, const std::uint8_t* extra, std::size_t extraLength,
                         bool uncompressedSaturated, bool compressedSaturated, bool offsetSaturated,
                         bool diskSaturated) {
    std::size_t at = 0;
    // at never passes extraLength, so the unsigned difference cannot wrap; fewer than 4 bytes left
    // cannot hold another id and size.
    while (extraLength - at >= 4) {
        std::uint16_t id = LZipGet16(extra + at);
        std::size_t size = LZipGet16(extra + at + 2);
        at += 4;
        // A block that claims more than is left ends the walk, and the values keep what the header
        // gave.
        if (size > extraLength - at) return;
        if (id == 1) {
            const std::uint8_t* data = extra + at;
            std::size_t used = 0;
            auto take64 = [&](bool saturated, std::uint64_t& value) {
                if (!saturated) return;
                // A block too short for the value leaves the saturated one in place.
                if (size - used < 8) return;
                value = LZipGet64(data + used);
                used += 8;
            };
            take64(uncompressedSaturated, values.uncompressedSize);
            take64(compressedSaturated, values.compressedSize);
            take64(offsetSaturated, values.localHeaderOffset);
            if (diskSaturated && size - used >= 4) values.diskNumber = LZipGet32(data + used);
            return;
        }
        at += size;
    }
}

LZipFileSource::LZipFileSource(int fd) : fd_(fd) {
    struct stat st;
    // The size is taken once, here; ReadAt does not see bytes appended later.
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_size > 0) size_ = static_cast<std::uint64_t>(st.st_size);
}

std::size_t LZipFileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (fd_ < 0 || offset >= size_) return 0;
    // Compares with the remainder and not offset + count, which could overflow. A read across the
    // end is cut: offset 90 with count 20 in 100 bytes reads 10.
    if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the descriptor's own offset alone, which the descriptor versions below
        // depend on. It may return less than asked, hence the loop.
        ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error ends the loop; callers notice it by the short count.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// 0 means an unknown signature, and the readers and the writer refuse a record on it.
std::size_t LZipFixedSizeOf(std::uint32_t signature) {
    switch (signature) {
        case kZipLocalHeaderSignature: return kZipLocalHeaderSize;
        case kZipCentralHeaderSignature: return kZipCentralHeaderSize;
        case kZipEndRecordSignature: return kZipEndRecordSize;
        case kZipDataDescriptorSignature: return kZipDataDescriptorSize;
        default: return 0;
    }
}

std::size_t LZipRecord::FixedSize() const { return LZipFixedSizeOf(signature); }

namespace {

// Offsets of the fields shared by local and central headers; a central header
// has "version made by" in front, so its fields lie two bytes further.
int HeaderShift(std::uint32_t signature) {
    // For example, the name length is at 26 in a local header and at 28 in a central one. Other
    // records give -1, and the field getters then answer 0 instead of reading unrelated bytes.
    if (signature == kZipLocalHeaderSignature) return 0;
    if (signature == kZipCentralHeaderSignature) return 2;
    return -1;
}

std::uint16_t HeaderField16(const LZipRecord& r, int localOffset) {
    int shift = HeaderShift(r.signature);
    return shift < 0 ? 0 : LZipGet16(r.fixed + localOffset + shift);
}

std::uint32_t HeaderField32(const LZipRecord& r, int localOffset) {
    int shift = HeaderShift(r.signature);
    return shift < 0 ? 0 : LZipGet32(r.fixed + localOffset + shift);
}

}  // namespace

std::uint16_t LZipRecord::VersionNeeded() const { return HeaderField16(*this, 4); }
std::uint16_t LZipRecord::Flags() const { return HeaderField16(*this, 6); }
std::uint16_t LZipRecord::Method() const { return HeaderField16(*this, 8); }
std::uint16_t LZipRecord::DosTime() const { return HeaderField16(*this, 10); }
std::uint16_t LZipRecord::DosDate() const { return HeaderField16(*this, 12); }
std::uint32_t LZipRecord::Crc() const { return HeaderField32(*this, 14); }
std::uint32_t LZipRecord::CompressedSize32() const { return HeaderField32(*this, 18); }
std::uint32_t LZipRecord::UncompressedSize32() const { return HeaderField32(*this, 22); }
std::uint16_t LZipRecord::NameLength() const { return HeaderField16(*this, 26); }
std::uint16_t LZipRecord::ExtraLength() const { return HeaderField16(*this, 28); }

std::uint16_t LZipRecord::CommentLength() const {
    if (signature == kZipCentralHeaderSignature) return LZipGet16(fixed + 32);
    if (signature == kZipEndRecordSignature) return LZipGet16(fixed + 20);
    return 0;
}

// Works only from the fixed part and the extra field, so both must be filled in before, and it
// must run again after either changes. A record that is neither header keeps zeros.
void LZipRecord::ComputeEffectiveSizes() {
    compressedSize = uncompressedSize = localHeaderOffset = 0;
    diskNumber = 0;
    if (HeaderShift(signature) < 0) return;
    LZip64Values values;
    values.compressedSize = CompressedSize32();
    values.uncompressedSize = UncompressedSize32();
    bool central = signature == kZipCentralHeaderSignature;
    if (central) {
        values.diskNumber = LZipGet16(fixed + 34);
        values.localHeaderOffset = LZipGet32(fixed + 42);
    }
    // Saturation is judged field by field: with a compressed size of 100 and an uncompressed size
    // of 0xFFFFFFFF, only the latter is replaced. Offset and disk exist only in a central header,
    // so for a local one they are never taken.
    LZipApplyZip64Extra(values, reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(),
                        UncompressedSize32() == 0xFFFFFFFFu, CompressedSize32() == 0xFFFFFFFFu,
                        central && values.localHeaderOffset == 0xFFFFFFFFu, central && values.diskNumber == 0xFFFF);
    compressedSize = values.compressedSize;
    uncompressedSize = values.uncompressedSize;
    localHeaderOffset = values.localHeaderOffset;
    diskNumber = values.diskNumber;
}

bool LZipPeekUInt32(LZipSource& source, std::uint64_t position, std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (source.ReadAt(position, bytes, 4) != 4) return false;
    value = LZipGet32(bytes);
    return true;
}

namespace {

// Moves at only after a full read. The lengths come from 16-bit fields, so a damaged record asks
// for at most 65,535 bytes.
bool ReadText(LZipSource& source, std::uint64_t& at, std::size_t length, std::string& text) {
    text.assign(length, '\0');
    if (length == 0) return true;
    if (source.ReadAt(at, text.data(), length) != length) return false;
    at += length;
    return true;
}

}  // namespace

bool LZipReadRecord(LZipSource& source, std::uint64_t& position, LZipRecord& record) {
    std::uint32_t signature = 0;
    if (!LZipPeekUInt32(source, position, signature)) return false;
    std::size_t fixedSize = LZipFixedSizeOf(signature);
    if (fixedSize == 0) return false;
    // Filled apart and moved out at the end, so a failure at any step leaves both the caller's
    // record and position untouched.
    LZipRecord read;
    read.signature = signature;
    if (source.ReadAt(position, read.fixed, fixedSize) != fixedSize) return false;
    std::uint64_t at = position + fixedSize;
    if (signature == kZipLocalHeaderSignature || signature == kZipCentralHeaderSignature) {
        if (!ReadText(source, at, read.NameLength(), read.name)) return false;
        if (!ReadText(source, at, read.ExtraLength(), read.extra)) return false;
    }
    if (signature == kZipCentralHeaderSignature || signature == kZipEndRecordSignature) {
        // In a central header the comment follows the extra field, so it has to be read after the
        // texts above.
        if (!ReadText(source, at, read.CommentLength(), read.comment)) return false;
    }
    read.ComputeEffectiveSizes();
    record = std::move(read);
    position = at;
    return true;
}

// For a local header, lastLocalHeader must be the record read at this same position, as its
// compressed size tells where the data ends. For the other records it is not used.
bool LZipSkipRecord(LZipSource& source, std::uint64_t& position, const LZipRecord& lastLocalHeader) {
    std::uint32_t signature = 0;
    if (!LZipPeekUInt32(source, position, signature)) return false;
    std::size_t fixedSize = LZipFixedSizeOf(signature);
    if (fixedSize == 0) return false;
    // Sized for the central header, the longest of the fixed parts.
    std::uint8_t fixed[kZipCentralHeaderSize];
    if (source.ReadAt(position, fixed, fixedSize) != fixedSize) return false;
    switch (signature) {
        case kZipCentralHeaderSignature:
            position += fixedSize + LZipGet16(fixed + 28) + LZipGet16(fixed + 30) + LZipGet16(fixed + 32);
            return true;
        case kZipEndRecordSignature:
            position += fixedSize + LZipGet16(fixed + 20);
            return true;
        case kZipDataDescriptorSignature:
            position += fixedSize;
            return true;
        default:
            break;
    }
    // A local header: its data follows the name and the extra field.
    std::uint64_t dataStart = position + fixedSize + LZipGet16(fixed + 26) + LZipGet16(fixed + 28);
    std::uint16_t flags = LZipGet16(fixed + 6);
    // With this flag set, the sizes in the local header need not be filled in, so they are not
    // used and the scan decides.
    if (!(flags & kZipFlagDataDescriptor)) {
        std::uint64_t size = source.Size();
        std::uint64_t compressed = lastLocalHeader.compressedSize;
        // The first test keeps size - dataStart from wrapping; the second rejects a compressed
        // size that runs past the end.
        if (dataStart <= size && compressed <= size - dataStart) {
            std::uint8_t pk[2];
            // The size is believed only when some record's "PK" follows the data; otherwise the
            // scan below takes over.
            if (source.ReadAt(dataStart + compressed, pk, 2) == 2 && pk[0] == 'P' && pk[1] == 'K') {
                position = dataStart + compressed;
                return true;
            }
        }
    }
    // From here the position changes even on failure: the scan leaves it where reading stopped.
    position = dataStart;
    return FindNextZipSignature(source, position);
}

namespace {

constexpr std::size_t kScanWindow = 65536;
constexpr std::uint32_t kIendMark = 0x444e4549;  // "IEND"

bool IsScanSignature(std::uint32_t value) {
    return value == kZipCentralHeaderSignature || value == kZipLocalHeaderSignature ||
           value == kZipEndRecordSignature || value == kZipArchiveExtraSignature ||
           value == kZipDataDescriptorSignature;
}

// Decides whether the candidate at `at` (found while scanning data that began
// at `scanStart`) is a real record; answers where the scan then stands, or
// no value when it is not.
bool AcceptCandidate(LZipSource& source, std::uint64_t scanStart, std::uint64_t at, std::uint32_t value,
                     std::uint64_t& result) {
    // A signed descriptor counts only if a header or archive extra record follows it directly. The
    // result is the position behind the descriptor, so the caller lands on that next record.
    if (value == kZipDataDescriptorSignature) {
        std::uint32_t next = 0;
        if (LZipPeekUInt32(source, at + kZipDataDescriptorSize, next) &&
            (next == kZipCentralHeaderSignature || next == kZipArchiveExtraSignature ||
             next == kZipLocalHeaderSignature)) {
            result = at + kZipDataDescriptorSize;
            return true;
        }
        return false;
    }
    // A data descriptor without signature right before the candidate: its
    // compressed size then equals the length of the data scanned over.
    if (at >= scanStart + 12) {
        std::uint8_t sizes[8];
        if (source.ReadAt(at - 8, sizes, 8) == 8) {
            std::uint32_t compressed = LZipGet32(sizes);
            std::uint32_t uncompressed = LZipGet32(sizes + 4);
            std::uint64_t distance = at - 12 - scanStart;
            // With data from 1000 and the candidate at 1512, the distance is 1512 - 12 - 1000 =
            // 500, which the compressed size must equal. It may also be at most about twice the
            // uncompressed size. The other case is a PNG ending right before the candidate: its
            // last 8 bytes are "IEND" and a CRC, so the name lies where the compressed size would.
            if ((compressed == distance && compressed / 2 <= uncompressed && source.Size() > distance) ||
                compressed == kIendMark) {
                result = at;
                return true;
            }
        }
    }
    // Only the two header kinds can be accepted by their fields; an end record or archive extra
    // record needs the match above. Random data that happens to hold a signature rarely has both a
    // version from 10 to 64 and a known method.
    if (value == kZipLocalHeaderSignature || value == kZipCentralHeaderSignature) {
        std::uint8_t fields[8];
        int shift = value == kZipCentralHeaderSignature ? 2 : 0;
        if (source.ReadAt(at + 4 + shift, fields, 6) == 6) {
            std::uint16_t version = LZipGet16(fields);
            std::uint16_t method = LZipGet16(fields + 4);
            if (version >= 10 && version <= 64 && (method < 20 || method == 97 || method == 98)) {
                result = at;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// On success the position is that of the record found, or just behind a signed descriptor. On
// failure it is where reading stopped, so a caller that needs the old position must keep it.
bool FindNextZipSignature(LZipSource& source, std::uint64_t& position) {
    const std::uint64_t scanStart = position;
    const std::uint64_t size = source.Size();
    // The 3 extra bytes are room for the carried ones in front of a full window. The buffer is not
    // cleared, so only the first filled bytes may be looked at.
    auto window = std::make_unique_for_overwrite<std::uint8_t[]>(kScanWindow + 3);
    // The window holds the bytes from windowStart on; the last 3 bytes of a
    // window are carried into the next so that no 4-byte value is missed.
    // Windows start small and grow to 64 KiB: the record looked for usually
    // follows within a few bytes, and an archive of many small entries would
    // otherwise read 64 KiB per entry.
    std::uint64_t windowStart = scanStart;
    std::size_t carried = 0;
    std::size_t wanted = 4096;
    std::uint64_t readAt = scanStart;
    for (;;) {
        std::size_t got = readAt < size ? source.ReadAt(readAt, window.get() + carried, wanted) : 0;
        std::size_t filled = carried + got;
        readAt += got;
        for (std::size_t i = 0; i + 4 <= filled; ++i) {
            if (window[i] != 'P' || window[i + 1] != 'K') continue;
            std::uint32_t value = LZipGet32(window.get() + i);
            if (!IsScanSignature(value)) continue;
            std::uint64_t result = 0;
            // windowStart + i turns the index into a source position. A refused candidate costs
            // nothing more: the scan goes on at the next byte.
            if (AcceptCandidate(source, scanStart, windowStart + i, value, result)) {
                position = result;
                return true;
            }
        }
        // Less than asked means the end of the source or a read error, and what was read has been
        // searched already.
        if (got < wanted) {
            position = readAt;
            return false;
        }
        carried = filled < 3 ? filled : 3;
        std::memmove(window.get(), window.get() + filled - carried, carried);
        // If the first window covers 1000 to 5095, readAt is 5096 and the next window starts at
        // 5093. A signature at 5092 was seen whole before; one at 5093 is seen whole now.
        windowStart = readAt - carried;
        // Doubling from 4096 reaches 65,536 exactly, so a read never exceeds the room in the
        // window.
        if (wanted < kScanWindow) wanted *= 2;
    }
}

// The buffer must hold length bytes. The search runs backward, so the last signature in the block
// wins; the record's comment length is not compared with the bytes behind it.
std::int64_t ReadEndRecordSearchBlock(LZipSource& source, std::uint8_t* buffer, std::uint64_t start,
                                      std::size_t length) {
    if (length < kZipEndRecordSize) return -1;
    std::size_t got = source.ReadAt(start, buffer, length);
    if (got < kZipEndRecordSize) return -1;
    // The decrement in the test makes the first index got - kZipEndRecordSize, the last place
    // where a whole fixed part still fits.
    for (std::size_t i = got - kZipEndRecordSize + 1; i-- > 0;) {
        if (buffer[i] == 'P' && LZipGet32(buffer + i) == kZipEndRecordSignature)
            return static_cast<std::int64_t>(start + i);
    }
    return -1;
}

std::int64_t LZipFindEndRecord(LZipSource& source) {
    constexpr std::size_t kBlock = 8192;
    std::uint8_t buffer[kBlock];
    std::uint64_t end = source.Size();
    while (end >= kZipEndRecordSize) {
        // With 20,000 bytes the first block starts at 11,808 and the next ends at 11,829 and
        // starts at 3,637. The walk goes on to the start of the source, so a file without an end
        // record is read completely.
        std::uint64_t start = end > kBlock ? end - kBlock : 0;
        std::int64_t found = ReadEndRecordSearchBlock(source, buffer, start, static_cast<std::size_t>(end - start));
        if (found >= 0) return found;
        if (start == 0) break;
        // The next block ends 21 bytes into this one, so a record that starts
        // just before this block is still seen whole.
        end = start + kZipEndRecordSize - 1;
    }
    return -1;
}

namespace {

bool CurrentPosition(int fd, std::uint64_t& position) {
    if (fd < 0) return false;
    // Fails on a descriptor that cannot seek, such as a pipe, and the functions below then return
    // false.
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return false;
    position = static_cast<std::uint64_t>(at);
    return true;
}

void SetPosition(int fd, std::uint64_t position) { lseek(fd, static_cast<off_t>(position), SEEK_SET); }

}  // namespace

bool LZipPeekUInt32(int fd, std::uint32_t& value, bool seekBack) {
    std::uint64_t position = 0;
    if (!CurrentPosition(fd, position)) return false;
    LZipFileSource source(fd);
    if (!LZipPeekUInt32(source, position, value)) return false;
    // The reads did not move the offset, so seekBack needs no action; a failed peek leaves it
    // unchanged too.
    if (!seekBack) SetPosition(fd, position + 4);
    return true;
}

bool LZipReadRecord(int fd, LZipRecord& record, bool seekBack) {
    std::uint64_t position = 0;
    if (!CurrentPosition(fd, position)) return false;
    LZipFileSource source(fd);
    std::uint64_t at = position;
    if (!LZipReadRecord(source, at, record)) return false;
    // Reached only for a complete record; after a failure the offset is still at its start.
    if (!seekBack) SetPosition(fd, at);
    return true;
}

bool LZipSkipRecord(int fd, const LZipRecord& lastLocalHeader) {
    std::uint64_t position = 0;
    if (!CurrentPosition(fd, position)) return false;
    LZipFileSource source(fd);
    bool skipped = LZipSkipRecord(source, position, lastLocalHeader);
    // Set whatever the outcome: a failed scan for the next record leaves the offset where the scan
    // stopped, not where it began.
    SetPosition(fd, position);
    return skipped;
}

bool FindNextZipSignature(int fd) {
    std::uint64_t position = 0;
    if (!CurrentPosition(fd, position)) return false;
    LZipFileSource source(fd);
    bool found = FindNextZipSignature(source, position);
    SetPosition(fd, position);
    return found;
}

// The fixed part must already have the layout of the given signature, which replaces the first
// four bytes. The lengths written are those in the fixed part, not those of the strings, so code
// that changes a name has to update its length field as well.
bool LZipWriteRecord(int fd, const LZipRecord& record, std::uint32_t signature) {
    std::size_t fixedSize = LZipFixedSizeOf(signature);
    if (fixedSize == 0 || fd < 0) return false;
    std::string bytes(reinterpret_cast<const char*>(record.fixed), fixedSize);
    LZipPut32(reinterpret_cast<std::uint8_t*>(bytes.data()), signature);
    auto append = [&bytes](const std::string& text, std::size_t length) {
        // Keeps the bytes in step with the length field: "abc" with length 2 is written as "ab",
        // and with length 5 as "abc" and two zero bytes.
        bytes.append(text, 0, length < text.size() ? length : text.size());
        if (text.size() < length) bytes.append(length - text.size(), '\0');
    };
    const std::uint8_t* f = record.fixed;
    if (signature == kZipLocalHeaderSignature) {
        append(record.name, LZipGet16(f + 26));
        append(record.extra, LZipGet16(f + 28));
    } else if (signature == kZipCentralHeaderSignature) {
        append(record.name, LZipGet16(f + 28));
        append(record.extra, LZipGet16(f + 30));
        append(record.comment, LZipGet16(f + 32));
    } else if (signature == kZipEndRecordSignature) {
        append(record.comment, LZipGet16(f + 20));
    }
    return LWriteAll(fd, bytes.data(), bytes.size());
}

// The Unix mode goes in the upper 16 bits and the DOS attributes stay in the lower. A read-only
// file (0x01) loses its write bits, 0100644 becoming 0100444, which gives 0x81240001.
std::uint32_t LZipUnixAttributesFromDos(std::uint32_t dosAttributes) {
    std::uint32_t mode = (dosAttributes & 0x10) != 0 ? 0040755u : 0100644u;
    if ((dosAttributes & 0x01) != 0) mode &= ~0222u;
    return (mode << 16) | (dosAttributes & 0xFFFFu);
}

// Only ever adds the flag. An ASCII name needs none, and a name that is not UTF-8 must not claim
// it; in both cases the flags come back as given.
std::uint16_t LZipFlagsForName(std::uint16_t flags, const std::string& name) {
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && IsUtf8Text(name.c_str())) flags |= kZipFlagUtf8;
    return flags;
}
