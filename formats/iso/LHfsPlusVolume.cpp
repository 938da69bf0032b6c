/*
 * Reads an HFS+ or HFSX volume out of an open image and hangs its folders and files under a root
 * node that the caller supplies. The reader checks the volume header, collects the overflow
 * extents, walks the catalog's leaf nodes into a flat record table and then turns that table into
 * a tree. That order is fixed: the catalog itself may need overflow extents, and a record can only
 * be placed once every folder and hard link target is known. Structural damage ends the read with
 * a reason, while trouble with a single file's data is noted on its node and the read goes on.
 */
#include "formats/iso/LHfsPlusVolume.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/iso/LImageBytes.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "formats/iso/LImageText.h"

namespace {

constexpr std::uint64_t kHeaderPosition = 1024;
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint16_t kHfsPlusSignature = 0x482B;  // "H+"
constexpr std::uint16_t kHfsxSignature = 0x4858;     // "HX"
// The descriptor in front of every B-tree node: the next node's number is at byte 0, the kind at 8
// and the record count at 10. Records can start no earlier than byte 14.
constexpr std::size_t kNodeDescriptorSize = 14;
// The parent id that the volume's root folder carries. No folder has this id itself, so BuildTree
// starts from its children.
constexpr std::uint32_t kRootParentId = 1;
// The id under which the extents overflow file keeps further runs of the catalog.
constexpr std::uint32_t kCatalogFileId = 4;
constexpr std::int64_t kHfsEpochOffset = 2082844800;  // 1904-01-01 to 1970-01-01 in seconds

constexpr std::uint16_t kFolderRecord = 1;
constexpr std::uint16_t kFileRecord = 2;
// Shortest record bodies accepted. CatalogEntry checks them once and then reads at fixed offsets;
// for a file the furthest read is the data fork at 88 to 167, well inside 248.
constexpr std::size_t kFolderRecordSize = 88;
constexpr std::size_t kFileRecordSize = 248;

constexpr std::uint8_t kCompressedFlag = 0x20;  // UF_COMPRESSED in the owner flags
constexpr std::uint32_t kHardLinkType = 0x686C6E6B;     // 'hlnk'
constexpr std::uint32_t kHardLinkCreator = 0x6866732B;  // 'hfs+'
// A symbolic link: its file mode says so (the Finder type 'slnk' and
// creator 'rhap' go with it); its data fork holds the target path.
constexpr std::uint16_t kFileTypeMask = 0170000;
constexpr std::uint16_t kSymbolicLinkMode = 0120000;
constexpr std::uint32_t kSymbolicLinkType = 0x736C6E6B;     // 'slnk'
constexpr std::uint32_t kSymbolicLinkCreator = 0x72686170;  // 'rhap'
// The longest link target read (the system's path limit).
constexpr std::uint64_t kMaxLinkTarget = 4095;

// The folders where the file system keeps the targets of hard links.
const std::u16string kPrivateFolders[] = {
    std::u16string(u"\0\0\0\0HFS+ Private Data", 21),
    u".HFS+ Private Directory Data\r",
};

// A contiguous piece of a fork, counted in allocation blocks of the volume and not in bytes.
struct BlockRun {
    std::uint32_t start = 0;
    std::uint32_t count = 0;
};

// One data stream of a file. The runs are in file order and may cover fewer blocks than
// totalBlocks until AddOverflow has appended the rest.
struct Fork {
    std::uint64_t logicalSize = 0;
    std::uint32_t totalBlocks = 0;
    std::vector<BlockRun> runs;
};

// Takes the 80 bytes of a fork entry: the size at 0, the block total at 12 and eight runs of 8
// bytes from 16 on. The caller guarantees that all 80 are there. Two such entries follow each
// other in the volume header, at 192 and 272.
Fork ParseFork(const std::uint8_t* p) {
    Fork fork;
    fork.logicalSize = LImageBe64(p);
    fork.totalBlocks = LImageBe32(p + 12);
    for (int i = 0; i < 8; ++i) {
        BlockRun run{LImageBe32(p + 16 + 8 * i), LImageBe32(p + 20 + 8 * i)};
        // A run of zero blocks ends the list; the slots after it are unused.
        if (run.count == 0) break;
        fork.runs.push_back(run);
    }
    return fork;
}

// The blocks the runs really cover, as against totalBlocks, which is only what the volume claims.
// The sum is made in 64 bits and capped, so damaged counts cannot wrap round to a small number.
std::uint32_t BlocksIn(const Fork& fork) {
    std::uint64_t blocks = 0;
    for (const BlockRun& run : fork.runs) blocks += run.count;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks, UINT32_MAX));
}

// Zero means that no date was set and stays zero. Otherwise 2082844801 becomes 1, and dates before
// 1970 come out negative.
std::int64_t HfsTimeToUnix(std::uint32_t value) {
    return value == 0 ? 0 : static_cast<std::int64_t>(value) - kHfsEpochOffset;
}

// What is kept of a catalog record until the tree is built. The name stays in UTF-16 because the
// private folders are recognised by their exact raw name.
struct CatalogRecord {
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    bool folder = false;
    std::u16string rawName;
    std::int64_t time = 0;
    Fork data;
    bool compressed = false;
    bool hardLink = false;
    std::uint32_t linkTarget = 0;  // the hard link's inode number
    bool symbolicLink = false;
};

// Holds the state of one read: Read fills overflow_, then records_, and BuildTree adds inodes_
// before it makes nodes. The image, root and error are references and must outlive the reader.
class HfsReader {
public:
    HfsReader(const LImageFile& image, LImageNode& root, std::string& error)
        : image_(image), root_(root), error_(error) {}

    bool Read() {
        std::uint8_t header[kHeaderSize];
        if (!image_.ReadAt(kHeaderPosition, header, sizeof header)) return Fail("it is too short for a volume");
        const std::uint16_t signature = LImageBe16(header);
        if (signature != kHfsPlusSignature && signature != kHfsxSignature) return Fail("no HFS+ volume header");
        blockSize_ = LImageBe32(header + 40);
        // A power of two from 512 bytes to 16 MiB. The upper bound also keeps block arithmetic in
        // range: a 32-bit block number times 2^24 stays below 2^56.
        if (blockSize_ < 512 || blockSize_ > (1u << 24) || (blockSize_ & (blockSize_ - 1)) != 0) {
            return Fail("its allocation block size is not valid");
        }
        const Fork extentsFork = ParseFork(header + 192);
        Fork catalogFork = ParseFork(header + 272);
        // Must come before the catalog is completed, since AddOverflow only looks in the table
        // filled here.
        if (!ReadOverflowExtents(extentsFork)) return false;
        // AddOverflow also succeeds when it finds nothing to add, so the coverage is compared
        // separately. A catalog with a gap is refused as a whole, as its leaf chain could lead
        // into the missing part.
        if (!AddOverflow(catalogFork, kCatalogFileId) || BlocksIn(catalogFork) < catalogFork.totalBlocks) {
            return Fail("the extents of its catalog are incomplete");
        }
        if (!WalkLeaves(catalogFork, [this](const std::uint8_t* record, std::size_t length) {
                return CatalogEntry(record, length);
            })) {
            return false;
        }
        return BuildTree();
    }

private:
    // Keeps the first reason, so the precise text from a visitor is not replaced further up. It
    // returns false to let callers fail in one statement; error_ has to be empty when the read
    // starts.
    bool Fail(const char* text) {
        if (error_.empty()) error_ = text;
        return false;
    }

    // Reads bytes of a fork through its block runs.
    bool ReadFork(const Fork& fork, std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const {
        // Skips whole runs until the offset falls inside one, then reads across run borders. With
        // 4096-byte blocks and runs of 2 and 3 blocks, offset 10000 passes the first run's 8192
        // bytes and starts 1808 bytes into the second.
        for (const BlockRun& run : fork.runs) {
            const std::uint64_t runBytes = std::uint64_t(run.count) * blockSize_;
            if (offset >= runBytes) {
                offset -= runBytes;
                continue;
            }
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, runBytes - offset));
            if (!image_.ReadAt(std::uint64_t(run.start) * blockSize_ + offset, buffer, piece)) return false;
            buffer += piece;
            length -= piece;
            offset = 0;
            if (length == 0) return true;
        }
        // Bytes still wanted after the last run mean that the range goes past the fork.
        return length == 0;
    }

    // Calls the visitor with every record of every leaf node of the B-tree
    // stored in the fork, following the leaf chain from the first leaf.
    template <typename Visitor>
    bool WalkLeaves(const Fork& fork, Visitor visit) {
        // Node 0 is the header node: its descriptor is followed by the header record, which is
        // where the 14 in the offsets below comes from. The node size is not known yet, so only
        // this fixed part is read.
        std::uint8_t head[kNodeDescriptorSize + 106];
        // An empty fork has no records and is no error; a volume without fragmented files may have
        // an empty extents file.
        if (fork.logicalSize == 0) return true;
        if (!ReadFork(fork, 0, head, sizeof head)) return Fail("a B-tree header could not be read");
        const std::uint32_t firstLeaf = LImageBe32(head + 14 + 10);
        const std::size_t nodeSize = LImageBe16(head + 14 + 18);
        const std::uint64_t totalNodes = LImageBe32(head + 14 + 22);
        const std::uint64_t forkBytes = std::uint64_t(BlocksIn(fork)) * blockSize_;
        // The node size must be a power of two from 512 to 32768, and all nodes must fit in the
        // blocks the runs cover. With that settled, checking an index against totalNodes is enough
        // to keep it inside the fork.
        if (nodeSize < 512 || nodeSize > 32768 || (nodeSize & (nodeSize - 1)) != 0 ||
            totalNodes * nodeSize > forkBytes) {
            return Fail("a B-tree header is damaged");
        }
        std::vector<std::uint8_t> node(nodeSize);
        std::unordered_set<std::uint32_t> seen;
        // Node 0 is the header, so a next link of 0 marks the end of the chain.
        for (std::uint32_t index = firstLeaf; index != 0;) {
            // Each node may be visited once; a link back to an earlier node would otherwise keep
            // the walk going forever.
            if (index >= totalNodes || !seen.insert(index).second) return Fail("a B-tree's leaf chain is damaged");
            if (!ReadFork(fork, std::uint64_t(index) * nodeSize, node.data(), nodeSize)) {
                return Fail("a B-tree node could not be read");
            }
            // Kind -1 is a leaf. Index nodes hold keys of another layout, which the visitors could
            // not read.
            if (static_cast<std::int8_t>(node[8]) != -1) return Fail("a B-tree's leaf chain is damaged");
            const std::size_t records = LImageBe16(node.data() + 10);
            // The record offsets, the last pointing at the free space, sit at
            // the end of the node.
            if (kNodeDescriptorSize + 2 * (records + 1) > nodeSize) return Fail("a B-tree node is damaged");
            // Offsets are 2 bytes each and run backwards from the end of the node. With 4096-byte
            // nodes and 3 records there are 4 of them, so the table starts at 4088; record 0
            // starts where the entry at 4094 says and ends where the one at 4092 says.
            const std::size_t offsetsStart = nodeSize - 2 * (records + 1);
            for (std::size_t i = 0; i < records; ++i) {
                const std::size_t start = LImageBe16(node.data() + nodeSize - 2 * (i + 1));
                const std::size_t end = LImageBe16(node.data() + nodeSize - 2 * (i + 2));
                // Records must be non-empty, lie behind the descriptor and stop before the offset
                // table, so a visitor gets a range inside the node buffer. The buffer is reused
                // for the next node, hence visitors copy what they keep.
                if (start < kNodeDescriptorSize || end <= start || end > offsetsStart) {
                    return Fail("a B-tree node is damaged");
                }
                if (!visit(node.data() + start, end - start)) return false;
            }
            index = LImageBe32(node.data());
        }
        return true;
    }

    // The extents overflow file: the further block runs of the data forks
    // of fragmented files, by file id and first block.
    bool ReadOverflowExtents(const Fork& fork) {
        return WalkLeaves(fork, [this](const std::uint8_t* record, std::size_t length) {
            // A key length of 2 bytes, a key of at least 10 and eight runs of 8 bytes. The key has
            // the fork type at 2, the file id at 4 and the first block at 8.
            if (length < 2 + 10 + 64 || LImageBe16(record) < 10) return Fail("an extents record is damaged");
            const std::size_t data = 2 + LImageBe16(record);
            if (data + 64 > length) return Fail("an extents record is damaged");
            if (record[2] != 0) return true;  // resource forks are not read
            // One file can have several records here, so each is added to the file's list and
            // AddOverflow joins them later.
            Overflow& entry = overflow_[LImageBe32(record + 4)].emplace_back();
            entry.firstBlock = LImageBe32(record + 8);
            for (int i = 0; i < 8; ++i) {
                BlockRun run{LImageBe32(record + data + 8 * i), LImageBe32(record + data + 4 + 8 * i)};
                if (run.count == 0) break;
                entry.runs.push_back(run);
            }
            return true;
        });
    }

    // Appends the overflow runs of the file, in order; false when they do
    // not continue where the fork's runs end.
    bool AddOverflow(Fork& fork, std::uint32_t fileId) const {
        auto found = overflow_.find(fileId);
        // Nothing recorded, or nothing lacking, counts as success. The fork may still be short
        // afterwards, so callers compare BlocksIn with what they need.
        if (found == overflow_.end() || BlocksIn(fork) >= fork.totalBlocks) return true;
        std::vector<const Overflow*> parts;
        for (const Overflow& part : found->second) parts.push_back(&part);
        // Sorts pointers and leaves the table untouched, which lets the method stay const and be
        // repeated for the same file, as happens when several hard links share a target.
        std::sort(parts.begin(), parts.end(),
                  [](const Overflow* a, const Overflow* b) { return a->firstBlock < b->firstBlock; });
        for (const Overflow* part : parts) {
            if (BlocksIn(fork) >= fork.totalBlocks) break;
            // Each part has to start at the block where the runs so far end. If the first eight
            // runs cover 100 blocks, the next part must have firstBlock 100; a gap or an overlap
            // would shift all data after it.
            if (part->firstBlock != BlocksIn(fork)) return false;
            fork.runs.insert(fork.runs.end(), part->runs.begin(), part->runs.end());
        }
        return true;
    }

    // Visitor for the catalog's leaves; it only collects, since a parent's record may come later
    // than its child's. The key holds the parent id at 2, the name length in UTF-16 units at 6 and
    // the name from 8 on.
    bool CatalogEntry(const std::uint8_t* record, std::size_t length) {
        const std::size_t keyLength = LImageBe16(record);
        if (length < 2 || keyLength < 6 || 2 + keyLength + 2 > length) return Fail("a catalog record is damaged");
        const std::size_t nameLength = LImageBe16(record + 6);
        // The name must end inside the key: five units take 8 + 10 = 18 bytes, so the key length
        // has to be at least 16.
        if (8 + 2 * nameLength > 2 + keyLength) return Fail("a catalog record is damaged");
        const std::uint8_t* data = record + 2 + keyLength;
        const std::size_t dataLength = length - 2 - keyLength;
        const std::uint16_t type = LImageBe16(data);
        if (type != kFolderRecord && type != kFileRecord) return true;  // thread records
        if (dataLength < (type == kFolderRecord ? kFolderRecordSize : kFileRecordSize)) {
            return Fail("a catalog record is damaged");
        }
        // Checked before the record is stored, so a huge or forged catalog cannot grow the table
        // without limit.
        if (records_.size() >= LImageTreeLimits::kMaxNodes) return Fail("it holds more entries than this program reads");
        CatalogRecord entry;
        entry.parentId = LImageBe32(record + 2);
        entry.rawName.resize(nameLength);
        for (std::size_t i = 0; i < nameLength; ++i) entry.rawName[i] = static_cast<char16_t>(LImageBe16(record + 8 + 2 * i));
        entry.folder = type == kFolderRecord;
        entry.id = LImageBe32(data + 8);
        entry.time = HfsTimeToUnix(LImageBe32(data + 16));
        if (!entry.folder) {
            entry.compressed = (data[41] & kCompressedFlag) != 0;
            // A hard link is an ordinary file record marked by its Finder type and creator. The
            // number at 44 is read for every file but has a meaning only when this flag is set.
            entry.hardLink = LImageBe32(data + 48) == kHardLinkType && LImageBe32(data + 52) == kHardLinkCreator;
            entry.linkTarget = LImageBe32(data + 44);
            entry.symbolicLink =
                (LImageBe16(data + 42) & kFileTypeMask) == kSymbolicLinkMode ||
                (LImageBe32(data + 48) == kSymbolicLinkType && LImageBe32(data + 52) == kSymbolicLinkCreator);
            entry.data = ParseFork(data + 88);
        }
        // A record without a name cannot be listed and is dropped without failing the volume.
        if (entry.rawName.empty()) return true;
        records_.push_back(std::move(entry));
        return true;
    }

    // Turns the name back into big-endian bytes, high byte first, because that is the form the
    // shared decoder takes.
    static std::string NameOf(const std::u16string& raw) {
        std::string bytes(raw.size() * 2, '\0');
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A '/' in a catalog name is the ':' that programs see.
            const char16_t unit = raw[i] == u'/' ? u':' : raw[i];
            bytes[2 * i] = static_cast<char>(unit >> 8);
            bytes[2 * i + 1] = static_cast<char>(unit & 0xFF);
        }
        return LImageUtf16BeToUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), raw.size());
    }

    // Compares the raw name in full, including the four NUL units that open the first private
    // name; a comparison that stops at a NUL would never match it.
    static bool IsPrivateFolder(const CatalogRecord& record) {
        if (!record.folder) return false;
        for (const std::u16string& name : kPrivateFolders)
            if (record.rawName == name) return true;
        return false;
    }

    // The record whose data fork a file's node reads: a hard link reads
    // its target's ("iNode<number>" in the private folder).
    const CatalogRecord& DataRecord(const CatalogRecord& record) const {
        if (!record.hardLink) return record;
        const std::string target = "iNode" + std::to_string(record.linkTarget);
        auto found = inodes_.find(target);
        // When the target is missing the link's own record comes back, still marked as a hard
        // link, and FillFile recognises the failure by that mark.
        return found == inodes_.end() ? record : records_[found->second];
    }

    // Sets the sizes first, so a file whose data cannot be reached is still listed with them. Each
    // later obstacle leaves a dataProblem and ends the method without failing the volume.
    void FillFile(LImageNode& node, const CatalogRecord& record) {
        const CatalogRecord& source = DataRecord(record);
        // A copy, since AddOverflow appends to it and records_ must stay as read.
        Fork fork = source.data;
        node.size = fork.logicalSize;
        node.allocatedSize = std::uint64_t(fork.totalBlocks) * blockSize_;
        if (source.hardLink) {
            node.dataProblem = "it is a hard link whose target was not found";
            return;
        }
        if (source.compressed) {
            node.dataProblem = "it is compressed by the file system, which this program does not read";
            return;
        }
        // Rounded up to whole blocks: 10000 bytes at 4096 per block need 3. The overflow runs are
        // looked up by the id of the source, because a hard link's data is recorded under its
        // target's id.
        const std::uint64_t needed = (fork.logicalSize + blockSize_ - 1) / blockSize_;
        if (!AddOverflow(fork, source.id) || BlocksIn(fork) < needed) {
            node.dataProblem = "the extents recorded for its data are shorter than the file";
            return;
        }
        std::uint64_t left = fork.logicalSize;
        for (const BlockRun& run : fork.runs) {
            if (left == 0) break;
            const std::uint64_t position = std::uint64_t(run.start) * blockSize_;
            // The last run is cut to the file's end: with runs of 2 and 3 blocks, 10000 bytes
            // become extents of 8192 and 1808.
            const std::uint64_t length = std::min<std::uint64_t>(left, std::uint64_t(run.count) * blockSize_);
            if (!image_.Holds(position, length)) {
                node.dataProblem = "its data lies past the end of the image";
                // Drops the extents already added, so the node never offers part of a file as if
                // it were the whole.
                node.extents.clear();
                return;
            }
            if (node.extents.empty()) node.startSector = static_cast<std::uint32_t>(position / 2048);
            node.extents.push_back({position, length, false});
            left -= length;
        }
        // Comes last because the target is read through the extents just stored in the node.
        if (record.symbolicLink) ReadLinkTarget(node);
    }

    // A link's target, from its data; a target that cannot be read fails
    // the link alone, as unreadable data fails a file.
    void ReadLinkTarget(LImageNode& node) const {
        // The extents add up to node.size, so this limit also bounds the memory taken below.
        if (node.size == 0 || node.size > kMaxLinkTarget) {
            node.dataProblem = "it is a symbolic link whose target cannot be read";
            return;
        }
        std::string target;
        for (const LImageExtent& extent : node.extents) {
            const std::size_t at = target.size();
            target.resize(at + static_cast<std::size_t>(extent.length));
            if (!image_.ReadAt(extent.position, target.data() + at, static_cast<std::size_t>(extent.length))) {
                node.dataProblem = "it is a symbolic link whose target cannot be read";
                return;
            }
        }
        // A path handed to the system ends at its first NUL, so such a target would point
        // somewhere other than its text says.
        if (target.find('\0') != std::string::npos) {
            node.dataProblem = "it is a symbolic link whose target cannot be read";
            return;
        }
        // Set only after every check, so a link that failed above carries a dataProblem and no
        // target.
        node.isLink = true;
        node.linkTarget = std::move(target);
    }

    std::unique_ptr<LImageNode> MakeNode(const CatalogRecord& record) {
        auto node = std::make_unique<LImageNode>(NameOf(record.rawName), record.folder);
        node->id = record.id;
        node->parentId = record.parentId;
        node->time = record.time;
        if (!record.folder) FillFile(*node, record);
        return node;
    }

    // Places every record under its parent folder, breadth first from the
    // volume's root folder; records whose parent is unknown, and any that
    // form a loop of parents, are placed under the tree's root.
    bool BuildTree() {
        std::unordered_map<std::uint32_t, std::size_t> folders;  // folder id -> record
        std::unordered_map<std::uint32_t, std::vector<std::size_t>> children;
        std::unordered_set<std::uint32_t> ids;
        // True once a record has been dealt with, whether it was listed, hidden or dropped as a
        // duplicate. Every step below tests it, which gives a record at most one node and stops
        // loops.
        std::vector<bool> placed(records_.size(), false);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const CatalogRecord& record = records_[i];
            if (!ids.insert(record.id).second) {
                placed[i] = true;  // the same id twice: the first one counts
                continue;
            }
            if (record.folder) folders.emplace(record.id, i);
            children[record.parentId].push_back(i);
        }
        // Has to be finished before the first node is made, because FillFile finds hard link
        // targets through inodes_. Keys go through NameOf to match the text DataRecord builds.
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (!IsPrivateFolder(records_[i])) continue;
            for (std::size_t child : children[records_[i].id]) inodes_.emplace(NameOf(records_[child].rawName), child);
        }

        struct Pending {
            std::size_t record;
            LImageNode* parent;  // null: the record is hidden, and everything below it
            int depth;
        };
        std::deque<Pending> queue;
        // Handles one record and queues it if it is a folder. Hidden folders are queued too, with
        // a null node, so that their contents are marked as placed; otherwise the passes at the
        // end would list them under the root.
        auto place = [&](std::size_t index, LImageNode* parent, int depth) -> bool {
            if (depth > LImageTreeLimits::kMaxDepth) return Fail("its folders are nested too deeply");
            placed[index] = true;
            const CatalogRecord& record = records_[index];
            LImageNode* node = nullptr;
            if (parent != nullptr && !IsPrivateFolder(record)) node = parent->AddChild(MakeNode(record));
            if (record.folder) queue.push_back({index, node, depth});
            return true;
        };
        auto drain = [&]() -> bool {
            while (!queue.empty()) {
                const Pending next = queue.front();
                queue.pop_front();
                auto found = children.find(records_[next.record].id);
                if (found == children.end()) continue;
                for (std::size_t child : found->second)
                    if (!placed[child] && !place(child, next.parent, next.depth + 1)) return false;
            }
            return true;
        };

        for (std::size_t child : children[kRootParentId])
            if (!placed[child] && !place(child, &root_, 1)) return false;
        if (!drain()) return false;
        // Records whose parent folder is not in the catalog, then any left
        // over (loops of parents).
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 takes only records whose parent is no known folder, and draining after each
            // brings their subtrees along. A child met before its orphaned parent is skipped and
            // follows it later. What pass 1 still finds sits in or below a loop: if A and B name
            // each other as parent, A goes under the root and B under A.
            for (std::size_t i = 0; i < records_.size(); ++i) {
                if (placed[i] || (pass == 0 && folders.count(records_[i].parentId) != 0)) continue;
                if (!place(i, &root_, 1) || !drain()) return false;
            }
        }
        return true;
    }

    struct Overflow {
        std::uint32_t firstBlock = 0;
        std::vector<BlockRun> runs;
    };

    const LImageFile& image_;
    LImageNode& root_;
    std::string& error_;
    std::uint32_t blockSize_ = 0;
    // Keyed by file id; the parts are in the order read, and AddOverflow sorts them.
    std::unordered_map<std::uint32_t, std::vector<Overflow>> overflow_;
    // Complete before BuildTree starts. The other tables refer to records by their index here, so
    // nothing may be removed or reordered.
    std::vector<CatalogRecord> records_;
    std::unordered_map<std::string, std::size_t> inodes_;  // files of the private folders, by name
};

}  // namespace

// A cheap probe of two bytes. The block size and the trees are not looked at, so a true result
// does not mean that LReadHfsPlusVolume will succeed; an image too short for the header gives
// false.
bool LHasHfsPlusSignature(const LImageFile& image) {
    std::uint8_t signature[2];
    if (!image.ReadAt(kHeaderPosition, signature, sizeof signature)) return false;
    const std::uint16_t value = LImageBe16(signature);
    return value == kHfsPlusSignature || value == kHfsxSignature;
}

bool LReadHfsPlusVolume(const LImageFile& image, LImageNode& root, std::string& error) {
    HfsReader reader(image, root, error);
    return reader.Read();
}
