#pragma once
// Helpers of the zip tests: archives with odd names written by our own record
// writer, the names a listing holds, and the names zipinfo sees.

#include <algorithm>
#include <bzlib.h>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "archive/LArchiveItem.h"
#include "archive/zip/LZipRecords.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

struct StoredEntry {
    std::string name;
    std::string data;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0x6000;  // 12:00:00
    std::uint16_t dosDate = 0x5A21;  // 2025-01-01
};

// Writes a zip archive of stored entries (the data is taken as it is, so a
// method other than 0 only labels it), with optional bytes in front of it and
// an archive comment. The offsets count from the archive's own start.
inline bool WriteStoredZip(const std::string& path, const std::vector<StoredEntry>& entries,
                           const std::string& comment = std::string(), const std::string& prefix = std::string()) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, prefix.data(), prefix.size()) == static_cast<ssize_t>(prefix.size());
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 0;
    for (const StoredEntry& e : entries) {
        LZipRecord local;
        std::uint8_t* f = local.fixed;
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        LZipPut16(f + 4, 20);
        LZipPut16(f + 6, e.flags);
        LZipPut16(f + 8, e.method);
        LZipPut16(f + 10, e.dosTime);
        LZipPut16(f + 12, e.dosDate);
        LZipPut32(f + 14, crc);
        LZipPut32(f + 18, static_cast<std::uint32_t>(e.data.size()));
        LZipPut32(f + 22, static_cast<std::uint32_t>(e.data.size()));
        LZipPut16(f + 26, static_cast<std::uint32_t>(e.name.size()));
        local.name = e.name;
        offsets.push_back(at);
        ok = ok && LZipWriteRecord(fd, local, kZipLocalHeaderSignature);
        ok = ok && write(fd, e.data.data(), e.data.size()) == static_cast<ssize_t>(e.data.size());
        at += static_cast<std::uint32_t>(kZipLocalHeaderSize + e.name.size() + e.data.size());
    }
    std::uint32_t directoryStart = at;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StoredEntry& e = entries[i];
        LZipRecord central;
        std::uint8_t* f = central.fixed;
        LZipPut16(f + 4, 0x0314);  // made on Unix
        LZipPut16(f + 6, 20);
        LZipPut16(f + 8, e.flags);
        LZipPut16(f + 10, e.method);
        LZipPut16(f + 12, e.dosTime);
        LZipPut16(f + 14, e.dosDate);
        LZipPut32(f + 16, static_cast<std::uint32_t>(
                              crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
        LZipPut32(f + 20, static_cast<std::uint32_t>(e.data.size()));
        LZipPut32(f + 24, static_cast<std::uint32_t>(e.data.size()));
        LZipPut16(f + 28, static_cast<std::uint32_t>(e.name.size()));
        bool folder = !e.name.empty() && e.name.back() == '/';
        LZipPut32(f + 38, folder ? 0x41ED0010u : 0x81A40000u);
        LZipPut32(f + 42, offsets[i]);
        central.name = e.name;
        ok = ok && LZipWriteRecord(fd, central, kZipCentralHeaderSignature);
        at += static_cast<std::uint32_t>(kZipCentralHeaderSize + e.name.size());
    }
    LZipRecord end;
    LZipPut16(end.fixed + 8, static_cast<std::uint32_t>(entries.size()));
    LZipPut16(end.fixed + 10, static_cast<std::uint32_t>(entries.size()));
    LZipPut32(end.fixed + 12, at - directoryStart);
    LZipPut32(end.fixed + 16, directoryStart);
    LZipPut16(end.fixed + 20, static_cast<std::uint32_t>(comment.size()));
    end.comment = comment;
    ok = ok && LZipWriteRecord(fd, end, kZipEndRecordSignature);
    ok = close(fd) == 0 && ok;
    return ok;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The names zipinfo lists, sorted; "Empty zipfile." counts as none.
inline std::vector<std::string> ZipinfoNames(const std::string& archive) {
    ToolRun run = RunTool({"unzip", "-Z1", archive});
    std::vector<std::string> names;
    for (const std::string& line : SplitLines(run.output))
        if (line != "Empty zipfile.") names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

// The full names of a listing ("folder/name", folders with a trailing '/'), sorted.
inline std::vector<std::string> ListedNames(const LArchiveItem* head) {
    std::vector<std::string> names;
    for (const LArchiveItem* item = head; item != nullptr; item = item->next) {
        std::string folder = item->folder.c_str();
        if (item->isFolder)
            names.push_back(folder + "/");
        else
            names.push_back(folder.empty() ? std::string(item->name.c_str()) : folder + "/" + item->name.c_str());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Overwrites bytes of a file in place.
inline bool PatchFile(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::string data = ReadFile(path);
    if (offset + bytes.size() > data.size()) return false;
    data.replace(offset, bytes.size(), bytes);
    return WriteFile(path, data);
}

inline std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    LZipPut32(reinterpret_cast<std::uint8_t*>(s.data()), v);
    return s;
}

inline std::string Le64(std::uint64_t v) {
    std::string s(8, '\0');
    LZipPut64(reinterpret_cast<std::uint8_t*>(s.data()), v);
    return s;
}

inline std::string Le16(std::uint32_t v) {
    std::string s(2, '\0');
    LZipPut16(reinterpret_cast<std::uint8_t*>(s.data()), v);
    return s;
}

// The offset of the last end record of the file's bytes.
inline std::size_t EndRecordOffset(const std::string& bytes) { return bytes.rfind(std::string("PK\5\6", 4)); }

// ---- Records written field by field, for archives no tool would make ----

// What a local or central header states.
struct HeaderFields {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint16_t extraLength = 0;  // the local header's extra-field length, whatever follows it
};

inline std::uint32_t Crc32(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The fields of an entry whose stored bytes unpack to `contents`.
inline HeaderFields FieldsOf(const std::string& name, const std::string& stored, const std::string& contents,
                             std::uint16_t method = 0) {
    return {name, method, 0, Crc32(contents), static_cast<std::uint32_t>(stored.size()),
            static_cast<std::uint32_t>(contents.size())};
}

// A local header with its name (the extra field is not written).
inline std::string LocalHeaderBytes(const HeaderFields& f) {
    return "PK\3\4" + Le16(20) + Le16(f.flags) + Le16(f.method) + Le16(0x6000) + Le16(0x5A21) + Le32(f.crc) +
           Le32(f.compressedSize) + Le32(f.size) + Le16(static_cast<std::uint32_t>(f.name.size())) +
           Le16(f.extraLength) + f.name;
}

inline std::string CentralHeaderBytes(const HeaderFields& f, std::uint32_t localHeaderOffset) {
    const bool folder = !f.name.empty() && f.name.back() == '/';
    return "PK\1\2" + Le16(0x0314) + Le16(20) + Le16(f.flags) + Le16(f.method) + Le16(0x6000) + Le16(0x5A21) +
           Le32(f.crc) + Le32(f.compressedSize) + Le32(f.size) + Le16(static_cast<std::uint32_t>(f.name.size())) +
           Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(folder ? 0x41ED0010u : 0x81A40000u) +
           Le32(localHeaderOffset) + f.name;
}

inline std::string EndRecordBytes(std::uint32_t entries, std::uint32_t directorySize, std::uint32_t directoryOffset) {
    return "PK\5\6" + Le16(0) + Le16(0) + Le16(entries) + Le16(entries) + Le32(directorySize) +
           Le32(directoryOffset) + Le16(0);
}

// An archive of entries laid one after the other: each local header, then
// its stored bytes; then the directory and the end record.
struct CraftedEntry {
    HeaderFields fields;
    std::string stored;
};
inline std::string CraftedZip(const std::vector<CraftedEntry>& entries) {
    std::string bytes;
    std::string directory;
    for (const CraftedEntry& e : entries) {
        directory += CentralHeaderBytes(e.fields, static_cast<std::uint32_t>(bytes.size()));
        bytes += LocalHeaderBytes(e.fields) + e.stored;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size());
    return bytes + directory +
           EndRecordBytes(static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(directory.size()),
                          offset);
}
inline CraftedEntry StoredEntryOf(const std::string& name, const std::string& data) {
    return {FieldsOf(name, data, data), data};
}

// Raw deflate data (no zlib header), as zip entries hold it.
inline std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string Bzip2(const std::string& data) {
    std::string out(data.size() + data.size() / 100 + 600, '\0');
    unsigned int length = static_cast<unsigned int>(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()),
                             static_cast<unsigned int>(data.size()), 9, 0, 0);
    out.resize(length);
    return out;
}

// The bytes this process has handed to write calls so far.
inline std::uint64_t BytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

}  // namespace tessary::test
