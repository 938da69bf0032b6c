/*
 * Recognises a file's format from signature bytes and maps format kinds to descriptions and
 * extensions, and extensions back to kinds. Detection reads the first 512 bytes once and tests
 * them in a fixed order, going back to the file only for the disc image mark that lies further in.
 * The factory compares the detected kind with the one the extension promises, so both directions
 * must use the same enum values. Nothing is kept between calls, and Unknown is the answer whenever
 * no rule applies.
 */
#include "formats/factory/LArchiveContent.h"

#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The length test matters because the buffer is zero-filled: a four-byte file "MSCF" would
// otherwise match the eight-byte cabinet signature through the padding. The length is passed in
// because some signatures contain zero bytes.
bool Starts(const unsigned char* bytes, std::size_t got, const char* signature, std::size_t length) {
    return got >= length && std::memcmp(bytes, signature, length) == 0;
}

// The bytes at the offset; false when the file is shorter.
bool ReadAt(int fd, off_t offset, unsigned char* into, std::size_t length) {
    // A short read at the end of the file and the -1 of a failed read both differ from the wanted
    // length, so both give false.
    return pread(fd, into, length, offset) == static_cast<ssize_t>(length);
}

}  // namespace

LArchiveContent LDetectArchiveContent(const char* path) {
    if (path == nullptr || *path == 0) return LArchiveContent::Unknown;
    // Not blocking: a pipe put where a file was must not hang the opening.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LArchiveContent::Unknown;
    unsigned char head[512] = {};
    const ssize_t read = pread(fd, head, sizeof head, 0);
    // A failed read, as on a pipe or a directory, counts as zero bytes; no signature then matches
    // and the result stays Unknown.
    const std::size_t got = read > 0 ? static_cast<std::size_t>(read) : 0;
    LArchiveContent content = LArchiveContent::Unknown;
    unsigned char volume[5] = {};
    if (Starts(head, got, "PK\x03\x04", 4) || Starts(head, got, "PK\x05\x06", 4) ||
        Starts(head, got, "PK\x07\x08", 4)) {
        // The second signature is the end record that an empty zip starts with, so an archive
        // without entries is recognised too.
        content = LArchiveContent::Zip;
    } else if (Starts(head, got, "\x1f\x8b", 2)) {
        content = LArchiveContent::Gzip;
    } else if (Starts(head, got, "BZh", 3) && got > 3 && head[3] >= '1' && head[3] <= '9') {
        // The fourth byte is the block size digit, '1' to '9'; text that merely starts with "BZh"
        // is not enough.
        content = LArchiveContent::Bzip2;
    } else if (Starts(head, got, "\xfd" "7zXZ\x00", 6)) {
        // The literal is split after "\xfd" because a hex escape takes in every hex digit that
        // follows, and the 7 would become part of it.
        content = LArchiveContent::Xz;
    } else if (Starts(head, got, "7z\xbc\xaf\x27\x1c", 6)) {
        content = LArchiveContent::SevenZip;
    } else if (Starts(head, got, "Rar!\x1a\x07", 6)) {
        content = LArchiveContent::Rar;
    } else if (Starts(head, got, "\x60\xea", 2)) {
        content = LArchiveContent::Arj;
    } else if (Starts(head, got, "MSCF\0\0\0\0", 8)) {
        content = LArchiveContent::Cab;
    } else if (got == sizeof head && std::memcmp(head + 257, "ustar", 5) == 0) {
        // The magic sits at offset 257 of the header block, so a full 512 bytes must have been
        // read. Five characters are compared, which accepts "ustar" followed by either a zero or a
        // space.
        content = LArchiveContent::Tar;
    } else if (ReadAt(fd, 32769, volume, sizeof volume) && std::memcmp(volume, "CD001", 5) == 0) {
        // 32769 is 16 * 2048 + 1: sector 16, past the descriptor's type byte. That lies far beyond
        // the head buffer, hence the second read, made only when the tests above have failed.
        content = LArchiveContent::Iso;
    }
    // Every branch comes through here; a return from inside the chain would leak the descriptor.
    close(fd);
    return content;
}

const char* LDescribeArchiveContent(LArchiveContent content) {
    switch (content) {
        case LArchiveContent::Zip: return "a zip archive";
        case LArchiveContent::Gzip: return "a gzip-compressed file";
        case LArchiveContent::Bzip2: return "a bzip2-compressed file";
        case LArchiveContent::Xz: return "an xz-compressed file";
        case LArchiveContent::SevenZip: return "a 7z archive";
        case LArchiveContent::Rar: return "a rar archive";
        case LArchiveContent::Arj: return "an arj archive";
        case LArchiveContent::Tar: return "a tar archive";
        case LArchiveContent::Iso: return "an ISO 9660 disc image";
        case LArchiveContent::Cab: return "a cabinet archive";
        case LArchiveContent::Unknown: break;
    }
    return "";
}

// Gzip gives ".gz" even when the data is a tar; the factory's Checked picks ".tgz" itself in that
// case.
const char* LArchiveContentExtension(LArchiveContent content) {
    switch (content) {
        case LArchiveContent::Zip: return ".zip";
        case LArchiveContent::Gzip: return ".gz";
        case LArchiveContent::Bzip2: return ".bz2";
        case LArchiveContent::Xz: return ".xz";
        case LArchiveContent::SevenZip: return ".7z";
        case LArchiveContent::Rar: return ".rar";
        case LArchiveContent::Arj: return ".arj";
        case LArchiveContent::Tar: return ".tar";
        case LArchiveContent::Iso: return ".iso";
        case LArchiveContent::Cab: return ".cab";
        case LArchiveContent::Unknown: break;
    }
    return "";
}

LArchiveContent LArchiveContentOfExtension(const char* extension) {
    // Several names share a kind, so the mapping does not round-trip: ".tbz" gives Bzip2, whose
    // own extension is ".bz2".
    static constexpr struct {
        const char* extension;
        LArchiveContent content;
    } kNamed[] = {
        {".zip", LArchiveContent::Zip},      {".jar", LArchiveContent::Zip},     {".nco", LArchiveContent::Zip},
        {".apk", LArchiveContent::Zip},      {".zipx", LArchiveContent::Zip},    {".bkz", LArchiveContent::Zip},
        {".zab", LArchiveContent::Zip},      {".pkpass", LArchiveContent::Zip},  {".7z", LArchiveContent::SevenZip},
        {".tar", LArchiveContent::Tar},      {".tgz", LArchiveContent::Gzip},    {".gz", LArchiveContent::Gzip},
        {".tar.gz", LArchiveContent::Gzip},  {".gzip", LArchiveContent::Gzip},   {".bz2", LArchiveContent::Bzip2},
        {".tbz", LArchiveContent::Bzip2},    {".tbz2", LArchiveContent::Bzip2},  {".xz", LArchiveContent::Xz},
        {".txz", LArchiveContent::Xz},       {".rar", LArchiveContent::Rar},     {".arj", LArchiveContent::Arj},
        {".iso", LArchiveContent::Iso},      {".img", LArchiveContent::Iso},     {".cab", LArchiveContent::Cab},
    };
    if (extension == nullptr) return LArchiveContent::Unknown;
    for (const auto& row : kNamed) {
        // The whole extension must match with its dot, in either case: ".ZIP" is found, "zip" is
        // not.
        if (strcasecmp(extension, row.extension) == 0) return row.content;
    }
    // For Unknown, Checked makes no comparison with the detected kind and leaves formatExtension
    // alone.
    return LArchiveContent::Unknown;
}
