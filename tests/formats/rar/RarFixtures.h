#pragma once
// Stored (uncompressed) rar archives written from the published layouts of
// the two rar formats, for tests: nothing on Debian writes rar.
//
// RAR4 ("Rar!\x1A\x07\x00"): blocks of CRC16 (low half of the CRC32 of the
// header from its type byte), type, flags, header size; the archive block
// 0x73, file blocks 0x74 followed by their data, the end block 0x7B.
// RAR5 ("Rar!\x1A\x07\x01\x00"): blocks of CRC32, header size and fields as
// variable-length integers; main block 1, file blocks 2, end block 5.
//
// Options write what the tests need to see handled: volumes in both naming
// styles, encrypted-entry flags (the data stays plain, so a reader that
// ignored the flag would hand out "decrypted" bytes), encrypted headers
// (noise after the archive block) and non-ASCII names.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestData.h"

namespace tessary::test::rar {

struct Entry {
    std::string name;  // '/' between folders
    std::string data;
    bool folder = false;
    bool encrypted = false;              // the entry's "encrypted" flag (data left plain)
    std::uint32_t dosTime = 0x5A8C6A41;  // 2025-04-12 13:18:02
    std::uint32_t mode = 0100644;        // Unix mode with its type bits (0120777 and the target as data: a link)
    std::string hardLinkTo = {};         // RAR5: a second name of this earlier entry
};

struct Options {
    // >0: split into volumes of at most this many data bytes per entry part
    // (each volume carries one part of one entry at most, then moves on).
    std::size_t volumeDataSize = 0;
    bool newNumbering = true;  // RAR4 volumes: name.partN.rar (else name.rar, .r00, .r01 ...)
    bool encryptedHeaders = false;
    bool omitEndBlock = false;
};

inline std::uint32_t Crc32(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutVarint(std::string& out, std::uint64_t value) {
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out += static_cast<char>(byte);
    } while (value != 0);
}

// Bytes that look like encrypted blocks.
inline std::string Noise(std::size_t size, std::uint32_t seed = 99) { return tessary::test::Noise(size, seed); }

// ---- RAR4 ----

// One block: the CRC16 over type..end, then the rest.
inline std::string Rar4Block(std::uint8_t type, std::uint16_t flags, const std::string& fields) {
    std::string body;
    body += static_cast<char>(type);
    Put16(body, flags);
    Put16(body, static_cast<std::uint32_t>(7 + fields.size()));
    body += fields;
    std::string block;
    Put16(block, Crc32(body) & 0xFFFF);
    return block + body;
}

inline bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The file block of one part of an entry; partFlags holds 0x01/0x02 for
// split parts; crc is the part's CRC field.
inline std::string Rar4FileBlock(const Entry& entry, std::uint32_t packSize, std::uint16_t partFlags,
                                 std::uint32_t crc) {
    std::uint16_t flags = 0x8000 | partFlags;
    if (entry.folder) flags |= 0x00E0;
    if (entry.encrypted) flags |= 0x0004 | 0x0400;
    if (!IsAscii(entry.name)) flags |= 0x0200;
    std::string fields;
    Put32(fields, packSize);
    Put32(fields, static_cast<std::uint32_t>(entry.data.size()));
    fields += static_cast<char>(3);  // Unix
    Put32(fields, crc);
    Put32(fields, entry.dosTime);
    fields += static_cast<char>(29);    // version needed
    fields += static_cast<char>(0x30);  // stored
    Put16(fields, static_cast<std::uint32_t>(entry.name.size()));
    Put32(fields, entry.folder ? (040000 | (entry.mode & 07777)) : entry.mode);
    fields += entry.name;
    if (entry.encrypted) fields += Noise(8, 7);  // salt
    return Rar4Block(0x74, flags, fields);
}

inline std::string Rar4ArchiveBlock(std::uint16_t flags) { return Rar4Block(0x73, flags, std::string(6, '\0')); }

inline const std::string& Rar4Signature() {
    static const std::string signature("Rar!\x1A\x07\x00", 7);
    return signature;
}

// A single-file RAR4 archive.
inline std::string Rar4Archive(const std::vector<Entry>& entries, const Options& options = {}) {
    std::string out = Rar4Signature();
    out += Rar4ArchiveBlock(options.encryptedHeaders ? 0x0080 : 0);
    if (options.encryptedHeaders) return out + Noise(256);
    for (const Entry& entry : entries) {
        out += Rar4FileBlock(entry, static_cast<std::uint32_t>(entry.data.size()), 0, Crc32(entry.data));
        out += entry.data;
    }
    if (!options.omitEndBlock) out += Rar4Block(0x7B, 0x4000, "");
    return out;
}

// The volumes of a RAR4 set, first to last.
inline std::vector<std::string> Rar4Volumes(const std::vector<Entry>& entries, const Options& options) {
    const std::size_t chunk = options.volumeDataSize;
    struct Part {
        const Entry* entry;
        std::size_t offset, size;
        std::uint16_t flags;
    };
    std::vector<std::vector<Part>> volumes(1);
    for (const Entry& entry : entries) {
        std::size_t offset = 0;
        do {
            const std::size_t size = std::min(chunk, entry.data.size() - offset);
            std::uint16_t flags = 0;
            if (offset > 0) flags |= 0x01;
            if (offset + size < entry.data.size()) flags |= 0x02;
            volumes.back().push_back({&entry, offset, size, flags});
            offset += size;
            if (flags & 0x02) volumes.emplace_back();
        } while (offset < entry.data.size());
    }
    std::vector<std::string> out;
    for (std::size_t v = 0; v < volumes.size(); ++v) {
        std::uint16_t mainFlags = 0x0001;
        if (v == 0) mainFlags |= 0x0100;
        if (options.newNumbering) mainFlags |= 0x0010;
        std::string bytes = Rar4Signature() + Rar4ArchiveBlock(mainFlags);
        for (const Part& part : volumes[v]) {
            const std::string data = part.entry->data.substr(part.offset, part.size);
            // Parts before the last carry the CRC of their own bytes, the
            // last part the CRC of the whole file.
            const std::uint32_t crc = (part.flags & 0x02) ? Crc32(data) : Crc32(part.entry->data);
            bytes += Rar4FileBlock(*part.entry, static_cast<std::uint32_t>(data.size()), part.flags, crc);
            bytes += data;
        }
        const bool last = v + 1 == volumes.size();
        bytes += Rar4Block(0x7B, last ? 0x4000 : 0x4001, "");
        out.push_back(std::move(bytes));
    }
    return out;
}

// ---- RAR5 ----

inline const std::string& Rar5Signature() {
    static const std::string signature("Rar!\x1A\x07\x01\x00", 8);
    return signature;
}

// One block: CRC32 over the size field and the header, then the header.
inline std::string Rar5Block(const std::string& header) {
    std::string sized;
    PutVarint(sized, header.size());
    sized += header;
    std::string block;
    Put32(block, Crc32(sized));
    return block + sized;
}

inline std::string Rar5MainBlock(std::uint64_t archiveFlags, std::uint64_t volumeNumber) {
    std::string header;
    PutVarint(header, 1);  // main
    PutVarint(header, 0);  // no extra area, no data
    PutVarint(header, archiveFlags);
    if (archiveFlags & 0x0002) PutVarint(header, volumeNumber);
    return Rar5Block(header);
}

inline std::string Rar5EndBlock(bool moreVolumes) {
    std::string header;
    PutVarint(header, 5);
    PutVarint(header, 0);
    PutVarint(header, moreVolumes ? 1 : 0);
    return Rar5Block(header);
}

inline std::string Rar5FileBlock(const Entry& entry, std::size_t packSize, std::uint64_t splitFlags) {
    std::string extra;
    if (!entry.hardLinkTo.empty()) {
        std::string record;
        PutVarint(record, 5);  // file system redirection
        PutVarint(record, 4);  // hard link
        PutVarint(record, 0);
        PutVarint(record, entry.hardLinkTo.size());
        record += entry.hardLinkTo;
        PutVarint(extra, record.size());
        extra += record;
    }
    if (entry.encrypted) {
        std::string record;
        PutVarint(record, 1);  // encryption record
        PutVarint(record, 0);  // AES-256
        PutVarint(record, 0);  // no check value
        record += static_cast<char>(15);
        record += Noise(32, 5);  // salt and IV
        PutVarint(extra, record.size());
        extra += record;
    }
    std::string header;
    PutVarint(header, 2);
    PutVarint(header, 0x0002 | (extra.empty() ? 0 : 0x0001) | splitFlags);
    if (!extra.empty()) PutVarint(header, extra.size());
    PutVarint(header, packSize);
    PutVarint(header, entry.folder ? 0x0001 : 0x0006);  // folder, or mtime and CRC present
    PutVarint(header, entry.folder ? 0 : entry.data.size());
    PutVarint(header, entry.folder ? (040000 | (entry.mode & 07777)) : entry.mode);
    if (!entry.folder) {
        Put32(header, 1744463882u);  // 2025-04-12 13:18:02 UTC
        Put32(header, Crc32(entry.data));
    }
    PutVarint(header, 0);  // stored
    PutVarint(header, 1);  // Unix
    PutVarint(header, entry.name.size());
    header += entry.name;
    header += extra;
    return Rar5Block(header);
}

inline std::string Rar5Archive(const std::vector<Entry>& entries, const Options& options = {}) {
    std::string out = Rar5Signature();
    if (options.encryptedHeaders) {
        std::string header;
        PutVarint(header, 4);  // archive encryption
        PutVarint(header, 0);
        PutVarint(header, 0);  // AES-256
        PutVarint(header, 0);
        header += static_cast<char>(15);
        header += Noise(16, 3);
        return out + Rar5Block(header) + Noise(256);
    }
    out += Rar5MainBlock(0, 0);
    for (const Entry& entry : entries) {
        out += Rar5FileBlock(entry, entry.folder ? 0 : entry.data.size(), 0);
        if (!entry.folder) out += entry.data;
    }
    if (!options.omitEndBlock) out += Rar5EndBlock(false);
    return out;
}

}  // namespace tessary::test::rar
