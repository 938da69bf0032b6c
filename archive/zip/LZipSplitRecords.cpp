/*
 * Serialises central headers and end records into a byte string that the caller then writes out. A
 * value too large for its ordinary field is replaced there by an all-ones marker and its real
 * value goes into a zip64 structure. LZipEndNeedsZip64 makes that decision for the end records,
 * and both the size calculation and the writer ask it, so the two stay in step. The archive
 * comment is read separately, from the file that holds the old end record.
 */
#include "archive/zip/LZipSplitRecords.h"

#include <cstring>
#include <unistd.h>

#include "archive/zip/LZip64Fields.h"
#include "archive/zip/LZipEndRecord.h"

namespace {

constexpr std::uint32_t kSaturated16 = 0xFFFFu;

void AppendBytes(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    out.append(reinterpret_cast<const char*>(bytes), count);
}

void Append16(std::string& out, std::uint32_t value) {
    std::uint8_t b[2];
    LZipPut16(b, value);
    AppendBytes(out, b, sizeof b);
}

void Append32(std::string& out, std::uint32_t value) {
    std::uint8_t b[4];
    LZipPut32(b, value);
    AppendBytes(out, b, sizeof b);
}

void Append64(std::string& out, std::uint64_t value) {
    std::uint8_t b[8];
    LZipPut64(b, value);
    AppendBytes(out, b, sizeof b);
}

// The extra field without its zip64 block. A block that claims more bytes
// than are left is kept as it is, with everything after it.
std::string ExtraWithoutZip64(const std::string& extra) {
    // Walks blocks of a 2-byte id, a 2-byte size and the data. With a 9-byte foreign block
    // followed by a 20-byte zip64 block, the first is kept, the second skipped, and the walk ends
    // at 29.
    std::string kept;
    std::size_t at = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(extra.data());
    while (at + 4 <= extra.size()) {
        std::uint16_t id = LZipGet16(bytes + at);
        std::size_t size = LZipGet16(bytes + at + 2);
        if (at + 4 + size > extra.size()) break;
        if (id != kZip64ExtraId) kept.append(extra, at, 4 + size);
        at += 4 + size;
    }
    // Keeps the tail, be it a malformed block or fewer than four stray bytes; at is at most the
    // size here, so the append is valid even when nothing is left.
    kept.append(extra, at, std::string::npos);
    return kept;
}

}  // namespace

bool LZipAppendCentralHeader(std::string& out, const LZipDirectoryEntry& entry, std::uint64_t offset,
                             std::uint32_t disk) {
    std::uint8_t header[kZipCentralHeaderSize];
    std::memcpy(header, entry.header, sizeof header);
    // The sizes do not change, so the stored fields tell whether they live in the zip64 block.
    // Offset and disk are new and are judged by value; the marker value itself counts as too
    // large, since a reader would take it for a marker.
    bool uncompressedSaturated = LZipGet32(header + 24) == kZipSaturated32;
    bool compressedSaturated = LZipGet32(header + 20) == kZipSaturated32;
    bool offsetSaturated = offset >= kZipSaturated32;
    bool diskSaturated = disk >= kSaturated16;

    std::string zip64;
    // Zip64 values carry no labels and are found by their order: uncompressed size, compressed
    // size, offset, disk. An entry with small sizes at offset 5,000,000,000 gets 8 bytes of data,
    // a 12-byte block with its head, and 0xFFFFFFFF in the header's offset field.
    if (uncompressedSaturated) Append64(zip64, entry.uncompressedSize);
    if (compressedSaturated) Append64(zip64, entry.compressedSize);
    if (offsetSaturated) Append64(zip64, offset);
    if (diskSaturated) Append32(zip64, disk);

    std::string extra = ExtraWithoutZip64(entry.extra);
    if (!zip64.empty()) {
        Append16(extra, kZip64ExtraId);
        Append16(extra, static_cast<std::uint32_t>(zip64.size()));
        extra += zip64;
        // The version needed is raised for zip64 but not lowered if the entry already asks for
        // more.
        if (LZipGet16(header + 6) < kZip64Version) LZipPut16(header + 6, kZip64Version);
    }
    // The three lengths go into 16-bit fields. Testing them before the first append is what keeps
    // out unchanged on failure.
    if (extra.size() > 0xFFFF || entry.name.size() > 0xFFFF || entry.comment.size() > 0xFFFF) return false;

    LZipPut16(header + 28, static_cast<std::uint32_t>(entry.name.size()));
    LZipPut16(header + 30, static_cast<std::uint32_t>(extra.size()));
    LZipPut16(header + 32, static_cast<std::uint32_t>(entry.comment.size()));
    LZipPut16(header + 34, diskSaturated ? kSaturated16 : disk);
    LZipPut32(header + 42, offsetSaturated ? kZipSaturated32 : static_cast<std::uint32_t>(offset));
    AppendBytes(out, header, sizeof header);
    out += entry.name;
    out += extra;
    out += entry.comment;
    return true;
}

// The limits are inclusive because the largest value is the marker: 65,534 entries fit the
// ordinary record, 65,535 do not.
bool LZipEndNeedsZip64(const LZipEndFields& f) {
    return f.forceZip64 || f.thisDisk >= kSaturated16 || f.directoryDisk >= kSaturated16 ||
           f.entriesOnThisDisk >= kSaturated16 || f.totalEntries >= kSaturated16 ||
           f.directorySize >= kZipSaturated32 || f.directoryOffset >= kZipSaturated32;
}

// Must match LZipAppendEndRecords byte for byte, including the cut of the comment. A 10-byte
// comment gives 22 + 10 = 32 bytes, and 76 more with the zip64 record and locator.
std::size_t LZipEndRecordsSize(const LZipEndFields& f) {
    std::size_t comment = f.comment.size() > 0xFFFF ? 0xFFFF : f.comment.size();
    std::size_t size = kZipEndRecordSize + comment;
    if (LZipEndNeedsZip64(f)) size += kZip64EndRecordSize + kZip64EndLocatorSize;
    return size;
}

void LZipAppendEndRecords(std::string& out, const LZipEndFields& f) {
    if (LZipEndNeedsZip64(f)) {
        Append32(out, kZip64EndRecordSignature);
        // The 12 bytes left out are the signature (4) and this size field (8), so 56 becomes 44.
        Append64(out, kZip64EndRecordSize - 12);  // the size of what follows this field
        Append16(out, kZip64Version);             // made by
        Append16(out, kZip64Version);             // needed
        Append32(out, f.thisDisk);
        Append32(out, f.directoryDisk);
        Append64(out, f.entriesOnThisDisk);
        Append64(out, f.totalEntries);
        Append64(out, f.directorySize);
        Append64(out, f.directoryOffset);
        Append32(out, kZip64EndLocatorSignature);
        Append32(out, f.thisDisk);  // the disk of the zip64 end record
        Append64(out, f.recordsOffset);
        // Disks count from 0, so a single file has disk 0 and a total of 1.
        Append32(out, f.thisDisk + 1);  // total number of disks
    }
    // Each field is saturated on its own: a value that fits is still stored in the ordinary
    // record, even when zip64 records precede it.
    auto cut16 = [](std::uint64_t v) { return v >= kSaturated16 ? kSaturated16 : static_cast<std::uint32_t>(v); };
    auto cut32 = [](std::uint64_t v) { return v >= kZipSaturated32 ? kZipSaturated32 : static_cast<std::uint32_t>(v); };
    std::size_t comment = f.comment.size() > 0xFFFF ? 0xFFFF : f.comment.size();
    Append32(out, kZipEndRecordSignature);
    Append16(out, cut16(f.thisDisk));
    Append16(out, cut16(f.directoryDisk));
    Append16(out, cut16(f.entriesOnThisDisk));
    Append16(out, cut16(f.totalEntries));
    Append32(out, cut32(f.directorySize));
    Append32(out, cut32(f.directoryOffset));
    Append16(out, static_cast<std::uint32_t>(comment));
    out.append(f.comment, 0, comment);
}

std::string LZipReadArchiveComment(const char* path, const LZipEndInfo& end) {
    std::string comment;
    std::size_t length = LZipGet16(end.record + 20);
    if (length == 0) return comment;
    int fd = LZipOpenArchiveFile(path, false);
    if (fd < 0) return comment;
    LZipFileSource source(fd);
    std::uint64_t at = end.recordOffset + kZipEndRecordSize;
    // A comment length reaching past the end of the file is cut to what is there, and the second
    // resize drops bytes that could not be read.
    if (at < source.Size()) {
        if (length > source.Size() - at) length = static_cast<std::size_t>(source.Size() - at);
        comment.resize(length);
        comment.resize(source.ReadAt(at, comment.data(), length));
    }
    close(fd);
    return comment;
}
