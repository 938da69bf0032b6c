/*
 * Reads a UDF volume by following its chain of descriptors and builds the node tree from its
 * folders. The anchor gives two copies of the volume descriptor sequence; the sequence gives the
 * partitions and the logical volume, whose partition maps let Locate turn a block and partition
 * reference into a byte position. The file set and root folder can be found just after that.
 * Folders are then walked record by record: a record leads to a file entry, whose extents are put
 * on a node or read as a subfolder. Descriptors pass TagIsSound before their contents are used.
 */
#include "formats/iso/LUdfVolume.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "formats/iso/LImageBytes.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "formats/iso/LImageText.h"

namespace {

constexpr std::uint64_t kBlock = 2048;
constexpr std::size_t kTagSize = 16;
constexpr std::uint32_t kMaxSequenceSectors = 256;
constexpr int kMaxIndirections = 8;
constexpr int kMaxExtentContinuations = 256;  // allocation extent chains of one entry
constexpr std::uint64_t kMaxLinkBytes = 4096;

// Tag identifiers.
constexpr std::uint16_t kAnchor = 2;
constexpr std::uint16_t kPartitionDescriptor = 5;
constexpr std::uint16_t kLogicalVolume = 6;
constexpr std::uint16_t kTerminating = 8;
constexpr std::uint16_t kFileSet = 256;
constexpr std::uint16_t kFileIdentifier = 257;
constexpr std::uint16_t kAllocationExtent = 258;
constexpr std::uint16_t kIndirectEntry = 259;
constexpr std::uint16_t kFileEntry = 261;
constexpr std::uint16_t kExtendedFileEntry = 266;

// File characteristics of a file identifier.
constexpr std::uint8_t kCharDirectory = 0x02;
constexpr std::uint8_t kCharDeleted = 0x04;
constexpr std::uint8_t kCharParent = 0x08;

constexpr std::uint8_t kFileTypeSymlink = 12;

constexpr const char* kIncomplete = "the extents recorded for its data are shorter than the file";
constexpr const char* kOutsidePartition = "its data lies outside its partition or past the end of the image";

// Entry n is the remainder of byte n under the polynomial 0x1021, highest bit first. For n = 1
// seven shifts bring the bit to 0x8000 and the eighth folds it into 0x1021; the cast drops what
// was shifted past 16 bits.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned value = n << 8;
        for (int bit = 0; bit < 8; ++bit) value = (value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
        table[n] = static_cast<std::uint16_t>(value);
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

// The descriptor's tag is sound: checksum, CRC over the bytes it covers
// (which must lie inside `available`), and, when asked, its location.
bool TagIsSound(const std::uint8_t* d, std::size_t available, std::uint32_t location, bool checkLocation) {
    if (available < kTagSize) return false;
    std::uint8_t sum = 0;
    // Byte 4 holds the checksum itself and is left out of the sum, which wraps at 256.
    for (std::size_t i = 0; i < kTagSize; ++i)
        if (i != 4) sum = static_cast<std::uint8_t>(sum + d[i]);
    if (sum != d[4]) return false;
    const std::size_t crcLength = LImageLe16(d + 10);
    // A 512-byte buffer allows at most 496 covered bytes; a larger count would send the CRC past
    // its end.
    if (crcLength > available - kTagSize) return false;
    if (LUdfCrc(d + kTagSize, crcLength) != LImageLe16(d + 8)) return false;
    // The location tells a descriptor that belongs at this block from a leftover or copy of
    // another one.
    return !checkLocation || LImageLe32(d + 12) == location;
}

std::uint16_t TagId(const std::uint8_t* d) { return LImageLe16(d); }

// A timestamp: type and time zone, year, month, day, hour, minute, second.
std::int64_t TimestampToUnix(const std::uint8_t* t) {
    const std::uint16_t typeAndZone = LImageLe16(t);
    const int year = static_cast<std::int16_t>(LImageLe16(t + 2));
    // The zone is a signed 12-bit count of minutes: 0xFC4 is 4036, and 4036 - 4096 = -60, one hour
    // west of UTC.
    int zone = typeAndZone & 0x0FFF;
    if (zone & 0x0800) zone -= 0x1000;
    const bool zoned = (typeAndZone >> 12) == 1 && zone != -2047;
    if (!zoned) {
        // No zone recorded: the fields are local time.
        struct tm fields {};
        fields.tm_year = year - 1900;
        fields.tm_mon = t[4] - 1;
        fields.tm_mday = t[5];
        fields.tm_hour = t[6];
        fields.tm_min = t[7];
        fields.tm_sec = t[8];
        fields.tm_isdst = -1;
        if (t[4] < 1 || t[4] > 12 || t[5] < 1 || t[5] > 31) return 0;
        const std::time_t value = mktime(&fields);
        return value == -1 ? 0 : static_cast<std::int64_t>(value);
    }
    const std::int64_t local = LImageUtcToUnix(year, t[4], t[5], t[6], t[7], t[8]);
    // Fields are local to the zone, so +120 minutes takes 7200 seconds off; zero stays zero, being
    // the answer for fields out of range.
    return local == 0 ? 0 : local - static_cast<std::int64_t>(zone) * 60;
}

// A name in OSTA compressed Unicode: 8 one byte per character, 16 UTF-16
// big-endian (254 and 255 are the same for deleted names). Empty when the
// compression is unknown.
std::string DecodeName(const std::uint8_t* bytes, std::size_t length) {
    if (length < 2) return std::string();
    const std::uint8_t compression = bytes[0];
    if (compression == 8 || compression == 254) return LImageLatin1ToUtf8(bytes + 1, length - 1);
    if (compression == 16 || compression == 255) return LImageUtf16BeToUtf8(bytes + 1, (length - 1) / 2);
    return std::string();
}

struct Partition {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

// What a file entry says about a file or folder.
struct Entry {
    // ReadEntry sets it to the last entry reached through indirections, which makes it the
    // folder's identity in visited_.
    std::uint64_t position = 0;  // of the entry itself
    std::uint8_t fileType = 0;
    std::uint64_t informationLength = 0;
    std::int64_t time = 0;
    std::vector<LImageExtent> extents;
    // Not empty when the entry is readable but its data is not, or not fully. A file is then
    // listed with this text, a folder fails the read.
    std::string problem;
};

// One reader serves one read and borrows image, root and error, which must outlive it. partitions_
// and maps_ are filled by ReadSequence and ReadPartitionMaps, and Locate answers false until both
// are.
class UdfReader {
public:
    UdfReader(const LImageFile& image, LImageNode& root, std::string& error)
        : image_(image), root_(root), error_(error) {}

    bool Read() {
        std::uint32_t mainLocation = 0, mainLength = 0, reserveLocation = 0, reserveLength = 0;
        if (!FindAnchor(mainLocation, mainLength, reserveLocation, reserveLength)) {
            return Fail("its anchor volume descriptor was not found");
        }
        std::vector<std::uint8_t> volume;
        // The reserve copy is read when the main one yields no logical volume. Partitions the main
        // one did yield remain, and the reserve cannot override them.
        if (!ReadSequence(mainLocation, mainLength, volume) && !ReadSequence(reserveLocation, reserveLength, volume)) {
            return Fail("its logical volume descriptor was not found");
        }
        if (LImageLe32(volume.data() + 212) != kBlock) return Fail("its logical block size is not 2048 bytes");
        if (!ReadPartitionMaps(volume)) return false;

        // The file set descriptor: a long allocation descriptor in the
        // logical volume's contents use field.
        const std::uint32_t fileSetBlock = LImageLe32(volume.data() + 252);
        const std::uint16_t fileSetPartition = LImageLe16(volume.data() + 256);
        std::uint64_t position = 0;
        std::uint8_t fileSet[kBlock];
        if (!Locate(fileSetBlock, fileSetPartition, 1, position) || !image_.ReadAt(position, fileSet, kBlock) ||
            TagId(fileSet) != kFileSet || !TagIsSound(fileSet, kBlock, fileSetBlock, true)) {
            return Fail("its file set descriptor is missing or damaged");
        }
        Entry rootEntry;
        // The root's address is a long allocation descriptor at byte 400: four bytes of length,
        // the block, then the partition reference.
        if (!ReadEntry(LImageLe32(fileSet + 404), LImageLe16(fileSet + 408), rootEntry)) {
            return Fail("its root folder's file entry is damaged");
        }
        return ReadFolder(root_, rootEntry, 1);
    }

private:
    bool Fail(const char* text) {
        if (error_.empty()) error_ = text;
        return false;
    }

    bool FindAnchor(std::uint32_t& mainLocation, std::uint32_t& mainLength, std::uint32_t& reserveLocation,
                    std::uint32_t& reserveLength) {
        const std::uint64_t sectors = image_.Size() / kBlock;
        // Anchors may stand at sector 256, at the last sector and 256 before the last. An image of
        // 1000 sectors is searched at 256, 999 and 743.
        std::vector<std::uint64_t> candidates{256};
        if (sectors > 0) candidates.push_back(sectors - 1);
        if (sectors >= 257) candidates.push_back(sectors - 257);
        for (std::uint64_t sector : candidates) {
            std::uint8_t anchor[512];
            if (sector > UINT32_MAX || !image_.ReadAt(sector * kBlock, anchor, sizeof anchor)) continue;
            if (TagId(anchor) != kAnchor || !TagIsSound(anchor, sizeof anchor, static_cast<std::uint32_t>(sector), true))
                continue;
            mainLength = LImageLe32(anchor + 16);
            mainLocation = LImageLe32(anchor + 20);
            reserveLength = LImageLe32(anchor + 24);
            reserveLocation = LImageLe32(anchor + 28);
            return true;
        }
        return false;
    }

    // Reads a volume descriptor sequence: its partition descriptors and its
    // logical volume descriptor (which it answers).
    bool ReadSequence(std::uint32_t location, std::uint32_t length, std::vector<std::uint8_t>& volume) {
        const std::uint32_t count = std::min<std::uint32_t>(length / kBlock, kMaxSequenceSectors);
        std::vector<std::uint8_t> d(kBlock);
        std::vector<std::uint8_t> found;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t sector = std::uint64_t(location) + i;
            if (sector > UINT32_MAX || !image_.ReadAt(sector * kBlock, d.data(), kBlock)) break;
            // An unsound sector ends the sequence like a terminator; what was found before it
            // still counts.
            if (!TagIsSound(d.data(), kBlock, static_cast<std::uint32_t>(sector), true)) break;
            const std::uint16_t id = TagId(d.data());
            if (id == kTerminating) break;
            if (id == kPartitionDescriptor) {
                partitions_.try_emplace(LImageLe16(d.data() + 22),
                                        Partition{LImageLe32(d.data() + 188), LImageLe32(d.data() + 192)});
            } else if (id == kLogicalVolume && found.empty()) {
                found = d;
            }
        }
        if (found.empty()) return false;
        volume = std::move(found);
        return true;
    }

    bool ReadPartitionMaps(const std::vector<std::uint8_t>& volume) {
        const std::uint64_t tableLength = LImageLe32(volume.data() + 264);
        const std::uint32_t count = LImageLe32(volume.data() + 268);
        if (440 + tableLength > kBlock) return Fail("its partition map table is damaged");
        const std::uint64_t end = 440 + tableLength;
        std::uint64_t pos = 440;
        // One element is added per map, even for an unsupported one, because allocation
        // descriptors refer to partitions by their index in this table.
        for (std::uint32_t i = 0; i < count && pos + 2 <= end; ++i) {
            const std::uint8_t type = volume[pos];
            const std::uint8_t length = volume[pos + 1];
            // A length under 2 would not cover the map's own type and length bytes, and 0 would
            // stall the loop.
            if (length < 2 || pos + length > end) return Fail("its partition map table is damaged");
            // Type 1 maps name a partition by number; other types (virtual,
            // sparable, metadata partitions) are not read.
            maps_.push_back(type == 1 && length >= 6 ? static_cast<int>(LImageLe16(volume.data() + pos + 4)) : -1);
            pos += length;
        }
        if (maps_.empty()) return Fail("it has no partition map");
        return true;
    }

    // The byte position of a logical block of a partition, when the block
    // and the `blocks` after it lie inside the partition and the image.
    bool Locate(std::uint32_t block, std::uint16_t reference, std::uint64_t blocks, std::uint64_t& position) const {
        // The reference indexes maps_, which gives the partition number, which gives the start.
        // With a partition starting at sector 257, block 10 lies at (257 + 10) * 2048 = 546816.
        if (reference >= maps_.size() || maps_[reference] < 0) return false;
        auto found = partitions_.find(static_cast<std::uint16_t>(maps_[reference]));
        if (found == partitions_.end()) return false;
        const Partition& partition = found->second;
        if (std::uint64_t(block) + blocks > partition.length) return false;
        position = (std::uint64_t(partition.start) + block) * kBlock;
        return image_.Holds(position, blocks * kBlock);
    }

    // Reads the file entry at the block (following indirect entries).
    bool ReadEntry(std::uint32_t block, std::uint16_t reference, Entry& entry) {
        // False means that no usable entry was found. True may still come with entry.problem set,
        // so callers have to look at both.
        std::uint8_t d[kBlock];
        for (int hop = 0;; ++hop) {
            // entry.position moves along with the hops. The limit of 8 indirections also ends
            // entries that point at each other, and the tag must name the block within the
            // partition.
            if (hop > kMaxIndirections || !Locate(block, reference, 1, entry.position) ||
                !image_.ReadAt(entry.position, d, kBlock) || !TagIsSound(d, kBlock, block, true)) {
                return false;
            }
            if (TagId(d) != kIndirectEntry) break;
            block = LImageLe32(d + 40);
            reference = LImageLe16(d + 44);
        }
        const std::uint16_t id = TagId(d);
        if (id != kFileEntry && id != kExtendedFileEntry) return false;
        const bool extended = id == kExtendedFileEntry;
        // The extended form has 40 more fixed bytes, which shifts the two length fields and the
        // start of the extended attributes. The allocation descriptors follow those attributes.
        const std::uint64_t header = extended ? 216 : 176;
        const std::uint64_t extendedAttributes = LImageLe32(d + (extended ? 208 : 168));
        const std::uint64_t descriptors = LImageLe32(d + (extended ? 212 : 172));
        if (header + extendedAttributes + descriptors > kBlock) return false;
        entry.fileType = d[16 + 11];
        entry.informationLength = LImageLe64(d + 56);
        entry.time = TimestampToUnix(d + (extended ? 92 : 84));

        const std::uint8_t* area = d + header + extendedAttributes;
        // The low three bits of the flags choose how the data is described: 0 short descriptors, 1
        // long ones, 3 data inside the entry.
        switch (LImageLe16(d + 16 + 18) & 7) {
            case 0: CollectExtents(area, descriptors, 8, reference, entry); break;
            case 1: CollectExtents(area, descriptors, 16, reference, entry); break;
            case 3:
                // The data is stored inside the entry itself.
                if (entry.informationLength > descriptors) {
                    entry.problem = kIncomplete;
                } else if (entry.informationLength > 0) {
                    entry.extents.push_back({entry.position + header + extendedAttributes, entry.informationLength, false});
                }
                return true;
            default:
                entry.problem = "its data is described by extended allocation descriptors, which this program does "
                                "not read";
                return true;
        }
        Trim(entry);
        return true;
    }

    // Short (8-byte) or long (16-byte) allocation descriptors, following
    // continuation extents.
    void CollectExtents(const std::uint8_t* area, std::uint64_t length, std::size_t size, std::uint16_t reference,
                        Entry& entry) {
        // Appends extents until the file's length is covered, the list ends or a problem is found.
        // `area` is first the entry's own list, later the contents of `continuation`.
        std::vector<std::uint8_t> continuation;
        std::unordered_set<std::uint64_t> seen;
        std::uint64_t covered = 0;
        for (int hop = 0;; ++hop) {
            const std::uint8_t* next = nullptr;
            std::uint32_t nextBlock = 0;
            std::uint16_t nextReference = reference;
            for (std::uint64_t p = 0; p + size <= length; p += size) {
                const std::uint32_t raw = LImageLe32(area + p);
                // The top two bits are the type, the lower 30 the length: 0x40000800 is type 1
                // with 2048 bytes.
                const std::uint64_t extentLength = raw & 0x3FFFFFFF;
                const unsigned type = raw >> 30;
                if (extentLength == 0) break;
                const std::uint32_t block = LImageLe32(area + p + 4);
                const std::uint16_t part = size == 16 ? LImageLe16(area + p + 8) : reference;
                // A type 3 descriptor points at the next block of descriptors instead of data, so
                // it must not count as covered bytes. `next` serves just as a sign that one was
                // found.
                if (type == 3) {
                    next = area;
                    nextBlock = block;
                    nextReference = part;
                    break;
                }
                // Extents past the end of the file are not looked at, so a bad one there causes no
                // problem.
                if (covered >= entry.informationLength) return;
                covered += extentLength;
                // Types 1 and 2 have no recorded data and read as zeros; they have no position.
                if (type != 0) {
                    entry.extents.push_back({0, extentLength, true});
                    continue;
                }
                std::uint64_t position = 0;
                if (!Locate(block, part, (extentLength + kBlock - 1) / kBlock, position)) {
                    entry.problem = kOutsidePartition;
                    return;
                }
                entry.extents.push_back({position, extentLength, false});
            }
            if (next == nullptr) return;
            // A further allocation extent descriptor holds the rest.
            std::uint64_t position = 0;
            continuation.resize(kBlock);
            // `seen` stops a chain that returns to a block already read; the hop limit stops one
            // that merely goes on.
            if (hop >= kMaxExtentContinuations || !Locate(nextBlock, nextReference, 1, position) ||
                !seen.insert(position).second || !image_.ReadAt(position, continuation.data(), kBlock) ||
                TagId(continuation.data()) != kAllocationExtent ||
                !TagIsSound(continuation.data(), kBlock, nextBlock, true)) {
                entry.problem = "the list of its data extents is damaged";
                return;
            }
            length = LImageLe32(continuation.data() + 20);
            if (24 + length > kBlock) {
                entry.problem = "the list of its data extents is damaged";
                return;
            }
            area = continuation.data() + 24;
            // Short descriptors carry no partition, so those in the new block belong to the
            // partition that holds it.
            reference = nextReference;
        }
    }

    // The extents cut to the information length; shorter ones are a problem.
    static void Trim(Entry& entry) {
        // For 5000 bytes in two extents of 4096, the first leaves 904 and the second is cut to
        // 904. Extents beyond that are dropped.
        std::uint64_t left = entry.informationLength;
        std::size_t kept = 0;
        for (; kept < entry.extents.size() && left > 0; ++kept) {
            LImageExtent& extent = entry.extents[kept];
            if (extent.length > left) extent.length = left;
            left -= extent.length;
        }
        entry.extents.resize(kept);
        if (left > 0 && entry.problem.empty()) entry.problem = kIncomplete;
    }

    // The entry's data in one buffer (folders and links are small).
    bool ReadData(const Entry& entry, std::vector<std::uint8_t>& data) {
        // Allocates the stated length, so callers check it against a limit first. The extents
        // never add up to more than the buffer, thanks to Trim and to the embedded case using that
        // same length.
        data.assign(entry.informationLength, 0);
        std::uint64_t at = 0;
        for (const LImageExtent& extent : entry.extents) {
            if (!extent.zeros && !image_.ReadAt(extent.position, data.data() + at, extent.length)) return false;
            at += extent.length;
        }
        return true;
    }

    // A symbolic link's path components as a path.
    std::string LinkTarget(const Entry& entry) {
        std::vector<std::uint8_t> data;
        if (!entry.problem.empty() || entry.informationLength > kMaxLinkBytes || !ReadData(entry, data)) return "";
        std::string target;
        std::size_t pos = 0;
        while (pos + 4 <= data.size()) {
            const std::uint8_t type = data[pos];
            const std::size_t length = data[pos + 1];
            if (pos + 4 + length > data.size()) break;
            std::string part;
            if (type == 1 || type == 2) {
                target.assign(1, '/');
            } else {
                // A slash is added unless the target is empty or ends in one: root, "usr", parent
                // gives "/", "/usr", "/usr/..".
                part = type == 3 ? ".." : type == 4 ? "." : DecodeName(data.data() + pos + 4, length);
                if (!target.empty() && target.back() != '/') target += '/';
                target += part;
            }
            pos += 4 + length;
        }
        return target;
    }

    bool ReadFolder(LImageNode& folder, const Entry& entry, int depth) {
        if (depth > LImageTreeLimits::kMaxDepth) return Fail("its folders are nested too deeply");
        // Just folders are entered here, so a file with several names is fine, while a second path
        // to a folder fails.
        if (!visited_.insert(entry.position).second) return Fail("a folder of the image contains itself");
        if (!entry.problem.empty()) return Fail("the records of a folder cannot be read");
        if (entry.informationLength > LImageTreeLimits::kMaxFolderBytes) {
            return Fail("a folder's records are impossibly large");
        }
        std::vector<std::uint8_t> data;
        if (!ReadData(entry, data)) return Fail("a folder could not be read");

        std::size_t pos = 0;
        while (pos + 38 <= data.size()) {
            const std::uint8_t* d = data.data() + pos;
            // The location is not checked, because the records were gathered from the folder's
            // extents into one buffer and their blocks are no longer known.
            if (TagId(d) != kFileIdentifier || !TagIsSound(d, data.size() - pos, 0, false)) {
                return Fail("a folder's file identifier is damaged");
            }
            const std::uint8_t characteristics = d[18];
            const std::size_t nameLength = d[19];
            const std::uint32_t icbBlock = LImageLe32(d + 24);
            const std::uint16_t icbReference = LImageLe16(d + 28);
            const std::size_t implementationUse = LImageLe16(d + 36);
            if (pos + 38 + implementationUse + nameLength > data.size()) {
                return Fail("a folder's file identifier is damaged");
            }
            const std::uint8_t* nameBytes = d + 38 + implementationUse;
            // Records are padded to a multiple of four: 38 + 0 + 7 = 45 becomes 48. The step is
            // taken before the skips below, which would otherwise repeat this record.
            pos += (38 + implementationUse + nameLength + 3) & ~std::size_t(3);
            if ((characteristics & (kCharParent | kCharDeleted)) || nameLength == 0) continue;

            const std::string name = DecodeName(nameBytes, nameLength);
            if (name.empty()) return Fail("a name in a folder cannot be read");
            if (++nodes_ > LImageTreeLimits::kMaxNodes) return Fail("it holds more entries than this program reads");
            const bool isFolder = (characteristics & kCharDirectory) != 0;
            auto node = std::make_unique<LImageNode>(name, isFolder);
            Entry child;
            // A damaged file is listed with a problem, but a damaged folder fails the read, since
            // its contents cannot be listed.
            if (!ReadEntry(icbBlock, icbReference, child)) {
                if (isFolder) return Fail("a folder's file entry is damaged");
                node->time = static_cast<std::int64_t>(std::time(nullptr));
                node->dataProblem = "its file entry in the image is damaged";
                folder.AddChild(std::move(node));
                continue;
            }
            node->time = child.time;
            if (!isFolder) {
                node->size = child.informationLength;
                // Extents of zeros are not counted as space in the image, so the allocated size
                // can be below the size.
                for (const LImageExtent& extent : child.extents)
                    if (!extent.zeros) node->allocatedSize += (extent.length + kBlock - 1) / kBlock * kBlock;
                if (!child.extents.empty() && !child.extents.front().zeros) {
                    node->startSector = static_cast<std::uint32_t>(child.extents.front().position / kBlock);
                }
                node->dataProblem = child.problem;
                if (child.fileType == kFileTypeSymlink) {
                    node->isLink = true;
                    // Has to come before the extents are moved away below, because LinkTarget
                    // reads the data through them.
                    node->linkTarget = LinkTarget(child);
                }
                node->extents = std::move(child.extents);
                folder.AddChild(std::move(node));
                continue;
            }
            node->startSector = static_cast<std::uint32_t>(child.position / kBlock);
            // The node now belongs to the folder, so the returned pointer is used to fill it; on
            // null the subfolder is not read.
            LImageNode* attached = folder.AddChild(std::move(node));
            if (attached != nullptr && !ReadFolder(*attached, child, depth + 1)) return false;
        }
        return true;
    }

    const LImageFile& image_;
    LImageNode& root_;
    std::string& error_;
    std::map<std::uint16_t, Partition> partitions_;  // by partition number
    std::vector<int> maps_;                          // partition number per reference; -1 unsupported
    std::unordered_set<std::uint64_t> visited_;
    std::uint64_t nodes_ = 0;
};

}  // namespace

// Starts from 0 and takes the highest bit first, matching the table. The single byte 1 gives table
// entry 1, 0x1021.
unsigned LUdfCrc(const unsigned char* data, std::size_t length) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool LReadUdfVolume(const LImageFile& image, LImageNode& root, std::string& error) {
    // The reader is new for each call, so no partitions or visited folders carry over.
    UdfReader reader(image, root, error);
    return reader.Read();
}
