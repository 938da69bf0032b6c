/*
 * Walks the block chain of one rar volume and records the archive flags and each file header,
 * stepping over entry data. LRarScanVolume opens the file, FindSignature sets the format and the
 * signature offset, and WalkRar4 or WalkRar5 then goes from header to header, handing file headers
 * to ParseRar4File or ParseRar5File. The walkers return nothing: the shared LRarVolumeScan is
 * their output, and scan.complete alone tells a finished walk from one that stopped early. RAR5
 * values are translated into the RHDF_, ROADF_ and MS-DOS conventions of RAR4, so a caller reads
 * both formats alike.
 */
#include "formats/rar/LRarHeaderScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "formats/rar/LUnrarInterface.h"
#include "foundation/codecs/LCrc32.h"

namespace {

constexpr std::size_t kSignatureSearch = 1 << 20;  // a self-extracting stub is smaller
// 2,097,152, one more than three 7-bit groups can hold, so the three size bytes WalkRar5 reads
// already keep a header below it.
constexpr std::uint64_t kMaxRar5Header = 2 << 20;  // the format's own limit

// RAR4 block types and flags.
constexpr std::uint8_t kRar4Archive = 0x73;
constexpr std::uint8_t kRar4File = 0x74;
constexpr std::uint8_t kRar4End = 0x7B;
// A block with this flag stores a 32-bit data size right after its seven fixed bytes.
constexpr std::uint16_t kRar4LongBlock = 0x8000;
constexpr std::uint16_t kRar4Large = 0x0100;
constexpr std::uint16_t kRar4Unicode = 0x0200;

// RAR5 block types and flags.
constexpr std::uint64_t kRar5Main = 1;
constexpr std::uint64_t kRar5File = 2;
constexpr std::uint64_t kRar5Encryption = 4;
constexpr std::uint64_t kRar5End = 5;
constexpr std::uint64_t kRar5HasExtra = 0x0001;
constexpr std::uint64_t kRar5HasData = 0x0002;
constexpr std::uint64_t kRar5SplitBefore = 0x0008;
constexpr std::uint64_t kRar5SplitAfter = 0x0010;

// Owns a read-only descriptor and reads by absolute offset, so there is no file position to keep
// in step. The size is taken once on opening and bounds every later read.
class File {
public:
    explicit File(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        // Only a regular file gets a size. For a folder or a device it stays 0, so FindSignature
        // finds too few bytes and the scan returns false although the open succeeded.
        if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
            size_ = static_cast<std::uint64_t>(info.st_size);
        }
    }
    ~File() {
        if (fd_ >= 0) close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Reads exactly length bytes at offset.
    bool Read(std::uint64_t offset, void* buffer, std::size_t length) const {
        // Written as a subtraction because offset + length could wrap. With size 100, offset 90
        // and length 20 the second test is 20 > 10, and the read is refused.
        if (offset > size_ || length > size_ - offset) return false;
        auto* out = static_cast<char*>(buffer);
        // pread may deliver less than asked, so the loop resumes where it stopped. A result of 0
        // means the file has shrunk since it was opened; the buffer may then be partly filled.
        while (length > 0) {
            const ssize_t got = pread(fd_, out, length, static_cast<off_t>(offset));
            if (got <= 0) return false;
            out += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Rar numbers are little-endian: bytes 34 12 give 0x1234. Building them from single bytes works at
// odd addresses, where the header fields often lie.
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const unsigned char* p) {
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would
    // overflow when shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// MS-DOS attributes of an entry made on a system that stores Unix modes.
std::uint32_t DosAttributesFromMode(std::uint32_t mode, bool folder) {
    std::uint32_t attributes = folder ? RAR_ATTRIBUTE_FOLDER : 0x20;
    // 0200 is the owner's write permission, so a file of mode 0644 gets 0x20 and one of mode 0444
    // gets 0x21.
    if ((mode & 0200) == 0) attributes |= 0x01;
    return attributes;
}

bool IsAscii(const std::string& text) {
    // The loop variable is unsigned on purpose: a signed char is never 0x80 or more, and every
    // name would pass as ASCII.
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Finds "Rar!\x1A\x07" in the first MiB; the format byte follows.
bool FindSignature(const File& file, LRarVolumeScan& scan) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kSignatureSearch));
    std::string head(length, '\0');
    if (length < 7 || !file.Read(0, head.data(), length)) return false;
    // The six bytes can also turn up inside a self-extracting stub, so a match counts only when
    // the bytes after it fit a known format. Otherwise the search goes on one byte further.
    for (std::size_t at = head.find("Rar!\x1A\x07"); at != std::string::npos; at = head.find("Rar!\x1A\x07", at + 1)) {
        // A RAR4 signature ends in 0 and is 7 bytes long, a RAR5 one ends in 1, 0 and is 8 bytes
        // long; the walkers start that far behind signatureOffset.
        if (at + 7 <= length && head[at + 6] == 0) {
            scan.format = LRarFormat::Rar4;
            scan.signatureOffset = at;
            return true;
        }
        if (at + 8 <= length && head[at + 6] == 1 && head[at + 7] == 0) {
            scan.format = LRarFormat::Rar5;
            scan.signatureOffset = at;
            return true;
        }
    }
    return false;
}

// ---- RAR4 ----

bool ParseRar4File(const unsigned char* header, std::size_t size, std::uint16_t flags, LRarFileHeader& file) {
    // The fixed part of a file header is 32 bytes, counted from the start of the block and so
    // including the seven bytes common to all blocks. The size is tested before any field is read.
    std::size_t nameOffset = 32;
    if (size < nameOffset) return false;
    file.packSize = Get32(header + 7);
    file.unpackSize = Get32(header + 11);
    file.hostOS = header[15];
    file.crc = Get32(header + 16);
    file.dosTime = Get32(header + 20);
    file.unpackVersion = header[24];
    file.method = header[25];
    const std::size_t nameSize = Get16(header + 26);
    const std::uint32_t attributes = Get32(header + 28);
    // Large entries insert the high halves of both sizes before the name, which moves from 32 to
    // 40. A high half of 1 with a low half of 5 makes 4,294,967,301.
    if (flags & kRar4Large) {
        nameOffset = 40;
        if (size < nameOffset) return false;
        file.packSize |= static_cast<std::uint64_t>(Get32(header + 32)) << 32;
        file.unpackSize |= static_cast<std::uint64_t>(Get32(header + 36)) << 32;
    }
    // size is at least nameOffset here, so the subtraction cannot wrap. In a 50-byte header with
    // the name at 32, a name length of 20 is refused because 18 bytes are left.
    if (nameSize > size - nameOffset) return false;
    file.name.assign(reinterpret_cast<const char*>(header + nameOffset), nameSize);
    if (flags & kRar4Unicode) {
        // Either plain UTF-8, or an 8-bit name, a zero byte and the name in
        // the format's own Unicode encoding.
        const std::size_t zero = file.name.find('\0');
        // Only the 8-bit name before the zero is kept; the encoded one is not decoded. Without a
        // zero, nameIsUtf8 keeps its default of true.
        if (zero != std::string::npos) {
            file.name.resize(zero);
            file.nameIsUtf8 = false;
        }
    } else {
        // Pure ASCII reads the same in UTF-8 and in the usual 8-bit code pages, so such a name can
        // be marked UTF-8 without the Unicode flag.
        file.nameIsUtf8 = IsAscii(file.name);
    }
    file.flags = flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER | RHDF_ENCRYPTED);
    // The folder mark is a field of several bits, so it is compared with the whole mask; an entry
    // with only some of them set is a file.
    const bool folder = (flags & RHDF_DIRECTORY) == RHDF_DIRECTORY;
    if (folder) file.flags |= RHDF_DIRECTORY;
    // MS-DOS, OS/2 and Windows store MS-DOS attributes; the others a mode.
    if (file.hostOS <= 2) {
        file.attributes = attributes | (folder ? RAR_ATTRIBUTE_FOLDER : 0);
    } else {
        file.attributes = DosAttributesFromMode(attributes, folder);
    }
    return true;
}

// Each block is seven fixed bytes (checksum, type, flags, header size), the rest of its header,
// then its data. Every early return keeps the files gathered so far.
void WalkRar4(const File& file, LRarVolumeScan& scan, std::size_t maxFiles) {
    std::uint64_t position = scan.signatureOffset + 7;
    std::vector<unsigned char> header;
    while (true) {
        // A volume whose last block ends exactly at the end of the file is complete even without
        // an end block; endFound then stays false.
        if (position == file.Size()) {
            scan.complete = true;
            return;
        }
        unsigned char fixed[7];
        if (!file.Read(position, fixed, sizeof fixed)) return;
        const std::uint8_t type = fixed[2];
        const std::uint16_t flags = Get16(fixed + 3);
        const std::uint16_t size = Get16(fixed + 5);
        // The size counts the seven fixed bytes, so a smaller one is malformed. A size of 0 could
        // leave position where it is and the loop would never end.
        if (size < 7) return;
        header.resize(size);
        if (!file.Read(position, header.data(), size)) return;
        std::uint64_t dataSize = 0;
        // This lets blocks of other types be stepped over. For file headers it is replaced below
        // by packSize, which can exceed 32 bits.
        if ((flags & kRar4LongBlock) && size >= 11) dataSize = Get32(header.data() + 7);

        if (type == kRar4Archive) {
            scan.archiveFlags = flags & 0x01FF;
            if (flags & ROADF_ENCHEADERS) {
                // Every later block is encrypted.
                scan.headersEncrypted = true;
                return;
            }
        } else if (type == kRar4File || type == kRar4End) {
            // The stored checksum is the low half of a CRC32 over the header without the two
            // checksum bytes themselves.
            if ((LCrc32(0, header.data() + 2, size - 2) & 0xFFFF) != Get16(header.data())) return;
            if (type == kRar4End) {
                scan.endFound = true;
                scan.moreVolumes = (flags & 0x0001) != 0;
                scan.complete = true;
                return;
            }
            // Tested only when a further file header turns up, so a volume with exactly maxFiles
            // entries can still be walked to its end.
            if (scan.files.size() >= maxFiles) return;
            LRarFileHeader entry;
            if (!ParseRar4File(header.data(), size, flags, entry)) return;
            dataSize = entry.packSize;
            scan.files.push_back(std::move(entry));
        }
        position += size;
        // The whole header was read, so position is within the file and the subtraction cannot
        // wrap. Data reaching past the end stops the walk, which keeps position at or below the
        // file size for the next round.
        if (dataSize > file.Size() - position) return;
        position += dataSize;
    }
}

// ---- RAR5 ----

// Reads a variable-length integer (7 bits a byte, high bit: more follow).
class Reader {
public:
    // The bytes are borrowed and must outlive the reader. at_ never passes size_, so size_ - at_
    // is the number of bytes left.
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    bool Varint(std::uint64_t& value) {
        value = 0;
        // The lowest seven bits come first: AC 02 gives 44 + (2 << 7) = 300. After ten bytes that
        // all announce another one the read fails, and value must not be used.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= size_) return false;
            const unsigned char byte = data_[at_++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    bool U32(std::uint32_t& value) {
        if (size_ - at_ < 4) return false;
        value = Get32(data_ + at_);
        at_ += 4;
        return true;
    }
    bool Bytes(std::string& out, std::uint64_t length) {
        if (length > size_ - at_) return false;
        out.assign(reinterpret_cast<const char*>(data_ + at_), static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return true;
    }
    bool Skip(std::uint64_t length) {
        if (length > size_ - at_) return false;
        at_ += static_cast<std::size_t>(length);
        return true;
    }
    std::size_t At() const { return at_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// True when the extra area holds an encryption record.
bool ExtraAreaEncrypted(const unsigned char* data, std::size_t size) {
    Reader extra(data, size);
    // The area is a row of records, each a size, a type and a body; the size counts the type and
    // body but not itself. A malformed record ends the search with false.
    while (extra.At() < size) {
        std::uint64_t recordSize = 0;
        if (!extra.Varint(recordSize)) return false;
        const std::size_t recordStart = extra.At();
        std::uint64_t type = 0;
        if (recordSize == 0 || !extra.Varint(type)) return false;
        if (type == 1) return true;
        if (recordSize > size - recordStart) return false;
        // The type is already consumed, so a record of size 10 with a one-byte type skips 9.
        // Should the type be longer than the record claims, the difference wraps to a huge number
        // and Skip refuses it.
        if (!extra.Skip(recordSize - (extra.At() - recordStart))) return false;
    }
    return false;
}

bool ParseRar5File(const unsigned char* header, std::size_t size, Reader& fields, std::uint64_t headerFlags,
                   std::uint64_t extraSize, std::uint64_t dataSize, LRarFileHeader& file) {
    std::uint64_t fileFlags = 0, unpackSize = 0, attributes = 0, compression = 0, host = 0, nameLength = 0;
    std::uint32_t mtime = 0, crc = 0;
    if (!fields.Varint(fileFlags) || !fields.Varint(unpackSize) || !fields.Varint(attributes)) return false;
    // The fields have no offsets of their own: an optional one must be consumed exactly when its
    // flag is set, or all that follow are misread.
    if ((fileFlags & 0x0002) && !fields.U32(mtime)) return false;
    if ((fileFlags & 0x0004) && !fields.U32(crc)) return false;
    if (!fields.Varint(compression) || !fields.Varint(host) || !fields.Varint(nameLength)) return false;
    if (!fields.Bytes(file.name, nameLength)) return false;
    // The extra area is the tail of the header, so the fields must end before it: with size 100
    // and 30 extra bytes they may reach 70. This also keeps the pointer passed to
    // ExtraAreaEncrypted inside the header.
    if (extraSize > size || fields.At() > size - extraSize) return false;
    const bool folder = (fileFlags & 0x0001) != 0;
    file.nameIsUtf8 = true;
    file.packSize = dataSize;
    file.unpackSize = unpackSize;
    // RAR5 stores 0 for Windows and 1 for Unix; RAR4 numbers them 2 and 3.
    file.hostOS = host == 0 ? 2 : 3;
    file.crc = crc;
    file.dosTime = (fileFlags & 0x0002) ? LRarDosTimeFromUnix(mtime) : 0;
    file.unpackVersion = 50;
    // The method is in bits 7 to 9: a compression value of 0x180 gives 3, stored as 0x33.
    file.method = 0x30 + static_cast<std::uint32_t>((compression >> 7) & 7);
    file.attributes = host == 0 ? static_cast<std::uint32_t>(attributes) | (folder ? RAR_ATTRIBUTE_FOLDER : 0)
                                : DosAttributesFromMode(static_cast<std::uint32_t>(attributes), folder);
    // What RAR4 keeps in one flag word is gathered from three places here: splitting from the
    // block header, the folder mark from the file's flags, encryption from the extra area.
    if (headerFlags & kRar5SplitBefore) file.flags |= RHDF_SPLITBEFORE;
    if (headerFlags & kRar5SplitAfter) file.flags |= RHDF_SPLITAFTER;
    if (folder) file.flags |= RHDF_DIRECTORY;
    if (extraSize > 0 && ExtraAreaEncrypted(header + size - extraSize, static_cast<std::size_t>(extraSize))) {
        file.flags |= RHDF_ENCRYPTED;
    }
    return true;
}

void WalkRar5(const File& file, LRarVolumeScan& scan, std::size_t maxFiles) {
    std::uint64_t position = scan.signatureOffset + 8;
    std::vector<unsigned char> header;
    while (true) {
        if (position == file.Size()) {
            scan.complete = true;
            return;
        }
        // CRC32, then the header size in at most three bytes.
        unsigned char start[7] = {};
        // The last block can be shorter than seven bytes, so only what the file still holds is
        // read. Five is the least that works: four checksum bytes and one size byte.
        const std::size_t startLength = static_cast<std::size_t>(std::min<std::uint64_t>(7, file.Size() - position));
        if (startLength < 5 || !file.Read(position, start, startLength)) return;
        Reader sizeReader(start + 4, startLength - 4);
        std::uint64_t headerSize = 0;
        if (!sizeReader.Varint(headerSize) || headerSize == 0 || headerSize > kMaxRar5Header) return;
        const std::size_t sizeLength = sizeReader.At();
        const std::uint64_t headerStart = position + 4 + sizeLength;
        // The size bytes stay in front of the body because the checksum covers them too. A body of
        // 200 bytes has a two-byte size, so the buffer holds 202.
        header.resize(sizeLength + static_cast<std::size_t>(headerSize));
        if (!file.Read(position + 4, header.data(), header.size())) return;
        if (LCrc32(0, header.data(), header.size()) != Get32(start)) return;

        const unsigned char* body = header.data() + sizeLength;
        const std::size_t bodySize = static_cast<std::size_t>(headerSize);
        Reader fields(body, bodySize);
        std::uint64_t type = 0, flags = 0, extraSize = 0, dataSize = 0;
        if (!fields.Varint(type) || !fields.Varint(flags)) return;
        if ((flags & kRar5HasExtra) && !fields.Varint(extraSize)) return;
        if ((flags & kRar5HasData) && !fields.Varint(dataSize)) return;

        // The blocks after this one cannot be read, so the walk ends with complete still false.
        // Callers must look at headersEncrypted before they take that for damage.
        if (type == kRar5Encryption) {
            scan.archiveFlags |= ROADF_ENCHEADERS;
            scan.headersEncrypted = true;
            return;
        }
        if (type == kRar5Main) {
            std::uint64_t archiveFlags = 0;
            if (!fields.Varint(archiveFlags)) return;
            if (archiveFlags & 0x0001) {
                // RAR5 volumes are always named in the partN style, so the new numbering is
                // implied. The 0x0002 flag announces a volume number, which the first volume does
                // not carry.
                scan.archiveFlags |= ROADF_VOLUME | ROADF_NEWNUMBERING;
                if ((archiveFlags & 0x0002) == 0) scan.archiveFlags |= ROADF_FIRSTVOLUME;
            }
            if (archiveFlags & 0x0004) scan.archiveFlags |= ROADF_SOLID;
            if (archiveFlags & 0x0008) scan.archiveFlags |= ROADF_RECOVERY;
            if (archiveFlags & 0x0010) scan.archiveFlags |= ROADF_LOCK;
        } else if (type == kRar5End) {
            std::uint64_t endFlags = 0;
            if (!fields.Varint(endFlags)) return;
            scan.endFound = true;
            scan.moreVolumes = (endFlags & 0x0001) != 0;
            scan.complete = true;
            return;
        } else if (type == kRar5File) {
            if (scan.files.size() >= maxFiles) return;
            LRarFileHeader entry;
            if (!ParseRar5File(body, bodySize, fields, flags, extraSize, dataSize, entry)) return;
            scan.files.push_back(std::move(entry));
        }
        // The next block is located by the stored sizes, not by how far the fields were read, so
        // unread fields and unknown block types are passed over.
        position = headerStart + headerSize;
        if (dataSize > file.Size() - position) return;
        position += dataSize;
    }
}

}  // namespace

// True means only that a signature was found; how far the walk came is in scan.complete. The scan
// is reset first, so an object used before carries nothing over.
bool LRarScanVolume(const char* path, LRarVolumeScan& scan, std::size_t maxFiles) {
    scan = LRarVolumeScan();
    File file(path);
    if (!file.IsOpen() || !FindSignature(file, scan)) return false;
    if (scan.format == LRarFormat::Rar4) {
        WalkRar4(file, scan, maxFiles);
    } else {
        WalkRar5(file, scan, maxFiles);
    }
    return true;
}

std::uint32_t LRarDosTimeFromUnix(std::int64_t seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&value, &local) == nullptr) return 0;
    const int year = local.tm_year + 1900;
    // The year has seven bits, 0 to 127 from 1980. It is tested in local time, so near both ends
    // the result depends on the time zone.
    if (year < 1980 || year > 2107) return 0;
    // Seconds are stored halved to fit five bits. 2024-03-15 10:30:20 becomes 0x586F in the high
    // half and 0x53CA in the low half.
    return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
           (static_cast<std::uint32_t>(local.tm_mday) << 16) | (static_cast<std::uint32_t>(local.tm_hour) << 11) |
           (static_cast<std::uint32_t>(local.tm_min) << 5) | static_cast<std::uint32_t>(local.tm_sec / 2);
}
