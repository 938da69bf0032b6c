/*
 * Reads the descriptors of an ISO 9660 image, picks the tree to use and builds the node tree from
 * its folder records. The volume's block size and the choice of Rock Ridge or Joliet are settled
 * first, because positions, names and system use areas are interpreted through them. Folders are
 * then read depth first: a record is parsed and bounds-checked, its Rock Ridge entries are
 * gathered, and the result becomes a file, link or subfolder node. A file split over several
 * records is held back until its last part arrives. Counters shared by the whole read bound the
 * work.
 */
#include "formats/iso/LIso9660Volume.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "formats/iso/LImageBytes.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "formats/iso/LImageText.h"

namespace {

constexpr std::uint64_t kSectorSize = 2048;  // descriptors and folder records come in 2048-byte sectors
constexpr std::uint64_t kFirstDescriptor = 16 * kSectorSize;
constexpr int kMaxDescriptors = 64;
constexpr std::size_t kRecordHeaderSize = 33;  // a folder record up to its file identifier
constexpr int kMaxRockRidgeContinuations = 16;          // Rock Ridge continuation areas per record
constexpr std::uint32_t kMaxContinuationLength = 65536;
// Many records may name the same continuation area, so the per-record limits (16 areas of 64 KiB,
// 1 MiB) do not bound the total; this does.
constexpr std::uint64_t kMaxContinuationBytes = 256ull << 20;  // over the whole volume

// File flags of a folder record.
constexpr std::uint8_t kFlagDirectory = 0x02;
constexpr std::uint8_t kFlagAssociated = 0x04;
constexpr std::uint8_t kFlagMultiExtent = 0x80;

constexpr const char* kIncompleteParts = "the parts of its data recorded in the image are incomplete";

// One folder record, its fields checked against the record's length.
struct Record {
    // The pointers lead into the buffer given to ParseRecord, so a Record is usable just as long
    // as that buffer lives.
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::uint32_t extent = 0;
    std::uint32_t dataLength = 0;
    std::uint8_t flags = 0;
    std::uint8_t extendedAttributeBlocks = 0;
    bool interleaved = false;
    const std::uint8_t* identifier = nullptr;
    std::size_t identifierLength = 0;
    const std::uint8_t* systemUse = nullptr;
    std::size_t systemUseLength = 0;
};

// Checks the record's own length byte against the bytes at hand, then the identifier against that
// length, before it sets the identifier and system use pointers. On false the record may be partly
// filled.
bool ParseRecord(const std::uint8_t* bytes, std::size_t available, Record& record) {
    if (available < 1) return false;
    record.bytes = bytes;
    record.length = bytes[0];
    if (record.length < kRecordHeaderSize + 1 || record.length > available) return false;
    record.identifierLength = bytes[32];
    if (kRecordHeaderSize + record.identifierLength > record.length) return false;
    record.extendedAttributeBlocks = bytes[1];
    record.extent = LImageLe32(bytes + 2);
    record.dataLength = LImageLe32(bytes + 10);
    record.flags = bytes[25];
    record.interleaved = bytes[26] != 0 || bytes[27] != 0;
    record.identifier = bytes + kRecordHeaderSize;
    // The system use area follows the identifier and, after an even-length
    // identifier, one padding byte.
    std::size_t systemUse = kRecordHeaderSize + record.identifierLength + (record.identifierLength % 2 == 0 ? 1 : 0);
    // The padding byte may be absent: a 37-byte record with a 4-byte identifier gives 38 here.
    // Cutting it to 37 leaves an empty area instead of a length that wraps below zero.
    if (systemUse > record.length) systemUse = record.length;
    record.systemUse = bytes + systemUse;
    record.systemUseLength = record.length - systemUse;
    return true;
}

bool IsSelfOrParent(const Record& record) {
    return record.identifierLength == 1 && (record.identifier[0] == 0 || record.identifier[0] == 1);
}

// Recording date: years since 1900, month, day, hour, minute, second, and
// the offset from UTC in 15-minute steps.
std::int64_t RecordTime(const std::uint8_t* date) {
    const std::int64_t local = LImageUtcToUnix(1900 + date[0], date[1], date[2], date[3], date[4], date[5]);
    // Zero stands for a date out of range, and it must stay zero rather than be shifted by the
    // offset.
    if (local == 0) return 0;
    // The offset is a signed byte: 8 means UTC+2, so 8 * 15 * 60 = 7200 seconds are taken off.
    return local - static_cast<std::int64_t>(static_cast<std::int8_t>(date[6])) * 15 * 60;
}

bool IsJolietDescriptor(const std::uint8_t* descriptor) {
    return descriptor[0] == 2 && descriptor[88] == '%' && descriptor[89] == '/' &&
           (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E');
}

// What the Rock Ridge entries of one record say.
struct SystemUse {
    bool sharingProtocol = false;  // "SP": the volume uses the system use sharing protocol
    unsigned skip = 0;             // bytes to skip at the start of every later system use area
    std::string name;              // "NM", concatenated
    bool hasName = false;
    bool relocated = false;        // "RE": moved here for depth; shown at its real place instead
    bool hasChildLink = false;     // "CL": a folder moved elsewhere for depth
    std::uint32_t childLink = 0;
    bool isLink = false;           // "SL"
    std::string linkTarget;
    bool linkComponentOpen = false;  // the last link component continues in the next one
    bool linkNeedsSeparator = false;
};

// Adds the components of one "SL" entry to the target. The separator state lives in `use`, because
// a target, and even a single component, may run on into the next entry. Root, "usr", "lib" gives
// "/", then "/usr" with no second slash, then "/usr/lib".
void AppendLinkComponents(SystemUse& use, const std::uint8_t* data, std::size_t length) {
    use.isLink = true;
    std::size_t pos = 0;
    while (pos + 2 <= length) {
        const std::uint8_t flags = data[pos];
        const std::size_t size = data[pos + 1];
        if (pos + 2 + size > length) break;
        const std::string_view content(reinterpret_cast<const char*>(data + pos + 2), size);
        if (flags & 0x08) {
            use.linkTarget.assign(1, '/');
            use.linkNeedsSeparator = false;
        } else {
            if (use.linkNeedsSeparator && !use.linkComponentOpen) use.linkTarget += '/';
            if (flags & 0x02) {
                use.linkTarget += '.';
            } else if (flags & 0x04) {
                use.linkTarget += "..";
            } else {
                use.linkTarget += content;
            }
            use.linkNeedsSeparator = true;
        }
        use.linkComponentOpen = (flags & 0x01) != 0;
        pos += 2 + size;
    }
}

// One reader serves one read. It borrows image, root and error, which must outlive it, and Read
// sets blockSize_, rockRidge_ and joliet_ before ReadFolder uses them.
class IsoReader {
public:
    IsoReader(const LImageFile& image, LImageNode& root, std::string& error)
        : image_(image), root_(root), error_(error) {}

    bool Read(LIso9660Info& info) {
        std::vector<std::uint8_t> primary;
        std::vector<std::uint8_t> joliet;
        std::vector<std::uint8_t> sector(kSectorSize);
        for (int i = 0; i < kMaxDescriptors; ++i) {
            // An unreadable or foreign sector ends the scan without an error; whether the read
            // fails depends on a primary descriptor having been kept.
            if (!image_.ReadAt(kFirstDescriptor + i * kSectorSize, sector.data(), kSectorSize)) break;
            if (std::memcmp(sector.data() + 1, "CD001", 5) != 0 || sector[0] == 255) break;
            if (sector[0] == 1 && primary.empty()) primary = sector;
            if (IsJolietDescriptor(sector.data()) && joliet.empty()) joliet = sector;
        }
        if (primary.empty()) return Fail("no ISO 9660 volume descriptor was found");
        blockSize_ = LImageLe16(primary.data() + 128);
        if (blockSize_ != 512 && blockSize_ != 1024 && blockSize_ != 2048) {
            return Fail("its logical block size is not one of 512, 1024 or 2048 bytes");
        }

        Record root;
        if (!ParseRecord(primary.data() + 156, 34, root)) return Fail("its root folder record is damaged");
        // Rock Ridge is tested first since it outranks Joliet. Without it, `root` is overwritten
        // with the Joliet root record, and the folder walk below starts from that tree.
        if (DetectRockRidge(root)) {
            info.rockRidge = true;
        } else if (!joliet.empty()) {
            if (!ParseRecord(joliet.data() + 156, 34, root)) return Fail("its root folder record is damaged");
            joliet_ = true;
            info.joliet = true;
        }
        unsigned relocated = 0;
        return ReadFolder(root_, root.extent, root.dataLength, 1, relocated);
    }

private:
    bool Fail(const char* text) {
        // The first reason is kept, so an outer caller cannot replace the precise one; `error` has
        // to arrive empty to receive it.
        if (error_.empty()) error_ = text;
        return false;
    }

    // The 64-bit parameter keeps the product from wrapping: a 32-bit block number times 2048 needs
    // up to 43 bits.
    std::uint64_t BlockPosition(std::uint64_t block) const { return block * blockSize_; }

    // The primary tree uses Rock Ridge when the system use area of its root's
    // "." record starts with the sharing protocol's "SP" entry.
    bool DetectRockRidge(const Record& root) {
        std::uint8_t sector[kSectorSize];
        Record self;
        if (!image_.ReadAt(BlockPosition(root.extent), sector, sizeof sector) ||
            !ParseRecord(sector, sizeof sector, self) || !IsSelfOrParent(self)) {
            return false;
        }
        SystemUse use;
        // skip_ is not applied here: the "SP" entry that announces it stands at the start of this
        // very area.
        ParseSystemUse(self.systemUse, self.systemUseLength, use, 0);
        if (!use.sharingProtocol) return false;
        rockRidge_ = true;
        skip_ = use.skip;
        return true;
    }

    // Walks the entries of one area, each with a two-letter signature, a length and a version, and
    // gathers them in `use`. A "CE" entry leads to a further area, read by recursion into the same
    // `use`, so a name split over areas is joined in order.
    void ParseSystemUse(const std::uint8_t* area, std::size_t length, SystemUse& use, int hops) {
        std::uint64_t continuationBlock = 0, continuationOffset = 0, continuationLength = 0;
        bool hasContinuation = false;
        std::size_t pos = 0;
        while (pos + 4 <= length) {
            const std::uint8_t* entry = area + pos;
            const std::size_t size = entry[2];
            // A size under 4 could not cover the entry's own header, and a size of 0 would keep
            // the loop in place.
            if (size < 4 || pos + size > length) break;
            const char a = static_cast<char>(entry[0]);
            const char b = static_cast<char>(entry[1]);
            if (a == 'S' && b == 'P' && size >= 7 && entry[4] == 0xBE && entry[5] == 0xEF) {
                use.sharingProtocol = true;
                use.skip = entry[6];
            } else if (a == 'N' && b == 'M' && size >= 5) {
                // The "current" and "parent" flags name "." and "..": not names.
                if ((entry[4] & 0x06) == 0) {
                    use.name.append(reinterpret_cast<const char*>(entry + 5), size - 5);
                    use.hasName = true;
                }
            } else if (a == 'R' && b == 'E') {
                use.relocated = true;
            } else if (a == 'C' && b == 'L' && size >= 12) {
                use.hasChildLink = true;
                use.childLink = LImageLe32(entry + 4);
            } else if (a == 'S' && b == 'L' && size >= 5) {
                AppendLinkComponents(use, entry + 5, size - 5);
            } else if (a == 'C' && b == 'E' && size >= 28) {
                // The further area is just noted here and read after the rest of this one; a later
                // "CE" in the area replaces an earlier one.
                hasContinuation = true;
                continuationBlock = LImageLe32(entry + 4);
                continuationOffset = LImageLe32(entry + 12);
                continuationLength = LImageLe32(entry + 20);
            } else if (a == 'S' && b == 'T') {
                break;
            }
            pos += size;
        }
        // The hop limit ends chains that lead back to themselves. An area over a limit is skipped
        // without failing the read, so the entries found so far still count.
        if (!hasContinuation || hops >= kMaxRockRidgeContinuations || continuationLength == 0 ||
            continuationLength > kMaxContinuationLength || continuationBytes_ + continuationLength > kMaxContinuationBytes) {
            return;
        }
        continuationBytes_ += continuationLength;
        std::vector<std::uint8_t> more(continuationLength);
        if (!image_.ReadAt(BlockPosition(continuationBlock) + continuationOffset, more.data(), more.size())) return;
        ParseSystemUse(more.data(), more.size(), use, hops + 1);
    }

    std::string DecodeName(const Record& record, const SystemUse& use, bool isFolder) const {
        // A Rock Ridge name is taken whole: a ';' in it belongs to the name, so no version is cut.
        if (use.hasName && !use.name.empty()) {
            return LImageBytesToUtf8(reinterpret_cast<const std::uint8_t*>(use.name.data()), use.name.size());
        }
        std::string name = joliet_ ? LImageUtf16BeToUtf8(record.identifier, record.identifierLength / 2)
                                   : LImageBytesToUtf8(record.identifier, record.identifierLength);
        if (!isFolder) {
            // "README.;1" loses its version here and its final '.' below, which leaves "README". A
            // ';' at position 0 is kept, since cutting there would leave an empty name, which
            // fails the read.
            const std::size_t version = name.rfind(';');
            if (version != std::string::npos && version >= 1) name.erase(version);
            // "README." is how ISO 9660 records a name without extension.
            if (!joliet_ && name.size() > 1 && name.back() == '.') name.pop_back();
        }
        return name;
    }

    // Called once per record of a file, so sizes add up over its parts. Allocated space is rounded
    // up per part: 5000 bytes take 3 sectors, 6144 bytes.
    void AddExtent(LImageNode& node, const Record& record) {
        if (record.interleaved) node.dataProblem = "its data is interleaved, which this program does not read";
        // Extended attribute blocks stand in front of the data within the extent and are stepped
        // over.
        const std::uint64_t position = BlockPosition(std::uint64_t(record.extent) + record.extendedAttributeBlocks);
        if (node.extents.empty()) node.startSector = static_cast<std::uint32_t>(position / kSectorSize);
        node.size += record.dataLength;
        node.allocatedSize += (std::uint64_t(record.dataLength) + kSectorSize - 1) / kSectorSize * kSectorSize;
        if (record.dataLength == 0) return;
        if (!image_.Holds(position, record.dataLength)) node.dataProblem = "its data lies past the end of the image";
        node.extents.push_back({position, record.dataLength, false});
    }

    // The data length of the folder at the extent, from its "." record.
    bool FolderLength(std::uint32_t extent, std::uint64_t& length) {
        // A child link gives a block but no length, so the length comes from the folder's first
        // record.
        std::uint8_t sector[kSectorSize];
        Record self;
        if (!image_.ReadAt(BlockPosition(extent), sector, sizeof sector) || !ParseRecord(sector, sizeof sector, self)) {
            return false;
        }
        length = self.dataLength;
        return true;
    }

    bool CountNode() {
        if (++nodes_ > LImageTreeLimits::kMaxNodes) return Fail("it holds more entries than this program reads");
        return true;
    }

    // Reads the records of a folder into the node. relocated counts the
    // records skipped because they were moved here for depth.
    bool ReadFolder(LImageNode& folder, std::uint32_t extent, std::uint64_t length, int depth, unsigned& relocated) {
        if (depth > LImageTreeLimits::kMaxDepth) return Fail("its folders are nested too deeply");
        const std::uint64_t position = BlockPosition(extent);
        // Positions stay in visited_ for the whole read, so a second path to the same folder fails
        // just as a loop does.
        if (!visited_.insert(position).second) return Fail("a folder of the image contains itself");
        if (length == 0) return true;
        // Length limits come before the buffer is allocated, because the length is whatever the
        // image states.
        if (length > LImageTreeLimits::kMaxFolderBytes) return Fail("a folder's records are impossibly large");
        if (!image_.Holds(position, length)) return Fail("a folder lies past the end of the image");
        std::vector<std::uint8_t> data(length);
        if (!image_.ReadAt(position, data.data(), data.size())) return Fail("a folder could not be read");

        std::unique_ptr<LImageNode> pending;  // a file whose further extents follow
        // Its identifier points into `data`, which outlives it in this call.
        Record pendingRecord;
        // Records do not cross sectors: a zero length byte means the rest of the sector is
        // padding, and ParseRecord is given just the bytes up to `end`.
        for (std::uint64_t sector = 0; sector < length; sector += kSectorSize) {
            const std::uint64_t end = std::min(length, sector + kSectorSize);
            std::uint64_t pos = sector;
            while (pos < end && data[pos] != 0) {
                Record record;
                if (!ParseRecord(data.data() + pos, end - pos, record)) return Fail("a folder record is damaged");
                pos += record.length;
                if (IsSelfOrParent(record) || (record.flags & kFlagAssociated)) continue;

                SystemUse use;
                if (rockRidge_ && record.systemUseLength >= skip_) {
                    ParseSystemUse(record.systemUse + skip_, record.systemUseLength - skip_, use, 0);
                }
                // The matching "CL" record at the folder's real place leads to the same extent, so
                // reading it here too would visit it twice.
                if (use.relocated) {
                    ++relocated;
                    continue;
                }
                // A "CL" record can lack the directory flag, though it stands for a folder.
                const bool isFolder = (record.flags & kFlagDirectory) != 0 || use.hasChildLink;
                if (pending) {
                    // Parts of one file are consecutive records with the same identifier. The last
                    // lacks the multi-extent flag, and that is what completes the node.
                    const bool continues = !isFolder && record.identifierLength == pendingRecord.identifierLength &&
                                           std::memcmp(record.identifier, pendingRecord.identifier,
                                                       record.identifierLength) == 0;
                    if (continues) {
                        AddExtent(*pending, record);
                        if (!(record.flags & kFlagMultiExtent)) folder.AddChild(std::move(pending));
                        continue;
                    }
                    pending->dataProblem = kIncompleteParts;
                    folder.AddChild(std::move(pending));
                }

                std::string name = DecodeName(record, use, isFolder);
                if (name.empty()) return Fail("a name in a folder is empty");
                if (!CountNode()) return false;
                auto node = std::make_unique<LImageNode>(name, isFolder);
                node->time = RecordTime(record.bytes + 18);
                if (isFolder) {
                    std::uint32_t childExtent = record.extent;
                    std::uint64_t childLength = record.dataLength;
                    if (use.hasChildLink) {
                        childExtent = use.childLink;
                        if (!FolderLength(childExtent, childLength)) return Fail("a moved folder could not be found");
                    }
                    node->startSector = static_cast<std::uint32_t>(BlockPosition(childExtent) / kSectorSize);
                    LImageNode* child = folder.AddChild(std::move(node));
                    if (child == nullptr) continue;
                    // Counts the moved folders skipped inside this child. A top-level folder that
                    // held some and is now empty was their container and is removed; one with
                    // other children stays.
                    unsigned relocatedBelow = 0;
                    if (!ReadFolder(*child, childExtent, childLength, depth + 1, relocatedBelow)) return false;
                    // The folder a tool keeps moved folders in, once they are shown at their places.
                    if (depth == 1 && relocatedBelow > 0 && child->Children().empty()) folder.RemoveChild(child);
                    continue;
                }
                node->isLink = use.isLink;
                node->linkTarget = std::move(use.linkTarget);
                AddExtent(*node, record);
                if (record.flags & kFlagMultiExtent) {
                    pending = std::move(node);
                    pendingRecord = record;
                    continue;
                }
                folder.AddChild(std::move(node));
            }
        }
        if (pending) {
            pending->dataProblem = kIncompleteParts;
            folder.AddChild(std::move(pending));
        }
        return true;
    }

    const LImageFile& image_;
    LImageNode& root_;
    std::string& error_;
    std::uint64_t blockSize_ = kSectorSize;
    bool joliet_ = false;
    bool rockRidge_ = false;
    unsigned skip_ = 0;
    std::unordered_set<std::uint64_t> visited_;
    std::uint64_t nodes_ = 0;
    std::uint64_t continuationBytes_ = 0;
};

}  // namespace

bool LReadIso9660Volume(const LImageFile& image, LImageNode& root, LIso9660Info& info, std::string& error) {
    IsoReader reader(image, root, error);
    return reader.Read(info);
}
