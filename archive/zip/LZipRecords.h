#pragma once
// The zip records as stored in an archive file, and how they are read,
// written and skipped.
//
// Four records have fixed layouts (all fields little-endian):
//   local file header        0x04034b50, 30 bytes, then name and extra field
//   central directory header 0x02014b50, 46 bytes, then name, extra, comment
//   end of central directory 0x06054b50, 22 bytes, then comment
//   data descriptor          0x08074b50, 16 bytes (signature, CRC, two sizes)
// An LZipRecord keeps the fixed part byte for byte as stored, the variable
// parts, and for the two headers the effective 64-bit sizes (zip64 aware).
//
// The reading functions work on an LZipSource (a file, or the parts of a
// split archive seen as one byte stream) at a position the caller keeps; the
// descriptor forms below wrap them for a plain file and its file position.
// Nothing is ever read outside the source, and every length taken from a
// record is checked against what is really there.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::uint32_t kZipLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kZipCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kZipEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZipDataDescriptorSignature = 0x08074b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64EndLocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kZipArchiveExtraSignature = 0x08064b50;
// The bytes 00 08 "co" that open an archive carrying the 128-byte SITx block.
inline constexpr std::uint32_t kZipSitxMarker = 0x6f630800;

inline constexpr std::size_t kZipLocalHeaderSize = 30;
inline constexpr std::size_t kZipCentralHeaderSize = 46;
inline constexpr std::size_t kZipEndRecordSize = 22;
inline constexpr std::size_t kZipDataDescriptorSize = 16;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kZip64EndLocatorSize = 20;

// General-purpose flag bits.
inline constexpr std::uint16_t kZipFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kZipFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kZipFlagUtf8 = 0x0800;

// The host system of "version made by" (its high byte) whose external
// attributes carry a Unix mode in their high 16 bits.
inline constexpr std::uint16_t kZipHostUnix = 3;

// The flags of an entry stored under the name: a name that is not plain
// ASCII and is UTF-8 gets the UTF-8 flag, so that the peers read it as it is
// rather than in the DOS code page. Every writer of names goes through here.
std::uint16_t LZipFlagsForName(std::uint16_t flags, const std::string& name);
// External attributes of an entry made on Unix from its DOS attributes: a
// folder (0x10) gets 0755, a file 0644, write bits off when read-only (0x01);
// the DOS attributes stay in the low half.
std::uint32_t LZipUnixAttributesFromDos(std::uint32_t dosAttributes);

inline std::uint16_t LZipGet16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LZipGet32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LZipGet64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(LZipGet32(p)) | (static_cast<std::uint64_t>(LZipGet32(p + 4)) << 32);
}
inline void LZipPut16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void LZipPut32(std::uint8_t* p, std::uint32_t v) {
    LZipPut16(p, v);
    LZipPut16(p + 2, v >> 16);
}
inline void LZipPut64(std::uint8_t* p, std::uint64_t v) {
    LZipPut32(p, static_cast<std::uint32_t>(v));
    LZipPut32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The values that zip64 extra fields replace.
struct LZip64Values {
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t diskNumber = 0;
};

// Applies the zip64 extended-information block (id 1) of an extra field: each
// value whose stored field is saturated (0xFFFFFFFF, or 0xFFFF for the disk)
// is taken, in the order uncompressed size, compressed size, offset, disk,
// from the block's next 8 (disk: 4) bytes. A value the block does not hold
// keeps what the caller put in. Blocks are walked as {id, size, data}; a
// block that claims more bytes than the field holds ends the walk.
void LZipApplyZip64Extra(LZip64Values& values, const std::uint8_t* extra, std::size_t extraLength,
                         bool uncompressedSaturated, bool compressedSaturated, bool offsetSaturated,
                         bool diskSaturated);

// A byte source read by position. ReadAt answers the bytes read (fewer at the
// end of the source, 0 beyond it or on an error).
class LZipSource {
public:
    virtual ~LZipSource() = default;
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Size() const = 0;
};

// One open file (the descriptor stays the caller's).
class LZipFileSource final : public LZipSource {
public:
    explicit LZipFileSource(int fd);
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return size_; }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// One record: the fixed part as stored, the variable parts, and for local and
// central headers the effective sizes.
struct LZipRecord {
    std::uint32_t signature = 0;  // the kind held; 0 when none was read
    std::uint8_t fixed[kZipCentralHeaderSize] = {};
    std::string name;
    std::string extra;
    std::string comment;
    std::uint64_t compressedSize = 0;    // effective (local and central headers)
    std::uint64_t uncompressedSize = 0;  // effective (local and central headers)
    std::uint64_t localHeaderOffset = 0;  // effective (central headers)
    std::uint32_t diskNumber = 0;         // effective (central headers)

    // Fields of the local and central headers (0 for other kinds).
    std::uint16_t VersionNeeded() const;
    std::uint16_t Flags() const;
    std::uint16_t Method() const;
    std::uint16_t DosTime() const;
    std::uint16_t DosDate() const;
    std::uint32_t Crc() const;
    std::uint32_t CompressedSize32() const;
    std::uint32_t UncompressedSize32() const;
    std::uint16_t NameLength() const;
    std::uint16_t ExtraLength() const;
    // Central headers and end records.
    std::uint16_t CommentLength() const;
    // The size of the fixed part of this kind (0 for an unknown kind).
    std::size_t FixedSize() const;
    // Recomputes the effective sizes from the fixed part and the extra field.
    void ComputeEffectiveSizes();
};

// The fixed size of a record kind; 0 for signatures without a fixed layout.
std::size_t LZipFixedSizeOf(std::uint32_t signature);

// The 32-bit value at the position; false when fewer than 4 bytes are there.
bool LZipPeekUInt32(LZipSource& source, std::uint64_t position, std::uint32_t& value);

// Reads the record whose signature is at the position (central and local
// headers, end records and data descriptors; the variable parts as long as the
// fixed part states). True when a known record was read whole; the position
// then lies after it. Any other signature, or a record cut off by the end of
// the source, answers false and leaves the position.
bool LZipReadRecord(LZipSource& source, std::uint64_t& position, LZipRecord& record);

// Moves the position past the record at the position and answers true; false
// for an unknown signature. A local header is followed by its data: with flag
// bit 3 the forward scan finds what follows; otherwise the effective
// compressed size is skipped when "PK" follows there, else the scan runs.
bool LZipSkipRecord(LZipSource& source, std::uint64_t& position, const LZipRecord& lastLocalHeader);

// The forward scan for the next record after data of unknown length (see the
// .cpp for the acceptance rules). True with the position at the record found;
// false at the end of the source, with the position at its end.
bool FindNextZipSignature(LZipSource& source, std::uint64_t& position);

// One step of the backward search for the end record: searches the block of
// `length` bytes at `start` (read into the buffer, which holds at least
// length bytes) for the signature 0x06054b50 with its 22 bytes inside the
// block, from the highest offset down. Answers the offset in the file of the
// record found, or -1.
std::int64_t ReadEndRecordSearchBlock(LZipSource& source, std::uint8_t* buffer, std::uint64_t start,
                                      std::size_t length);

// The backward search over the whole source, in 8 KiB blocks that overlap by
// 21 bytes, so a record lying across a block boundary is found. Answers the
// offset of the last end record, or -1 (also for a source under 22 bytes).
std::int64_t LZipFindEndRecord(LZipSource& source);

// Descriptor forms, at the descriptor's file position. With seekBack the
// position is restored; otherwise it lies after what was read or skipped.
bool LZipPeekUInt32(int fd, std::uint32_t& value, bool seekBack);
bool LZipReadRecord(int fd, LZipRecord& record, bool seekBack);
bool LZipSkipRecord(int fd, const LZipRecord& lastLocalHeader);
bool FindNextZipSignature(int fd);

// Writes the fixed part of the signature's kind from the record, then the
// name, extra field and comment with the lengths the fixed part states (a
// shorter buffer is padded with zero bytes). A data descriptor writes its 16
// bytes. Other signatures write nothing and answer false.
bool LZipWriteRecord(int fd, const LZipRecord& record, std::uint32_t signature);
