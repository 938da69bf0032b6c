// HFS+ volumes written by the test generator: block and node sizes,
// fragmented files, UTF-16 names, hard links and compressed files, and
// damaged catalogs.

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "formats/iso/LDiscImageReader.h"
#include "tests/formats/iso/HfsPlusGenerator.h"

namespace tessary::test {
namespace {

// Builds HFS+ and HFSX images in memory, writes them to a temporary folder and compares what the
// reader lists and reads with the entries that went in. One shared catalog is scaled to the block
// size and combined with a layout, so the same expectations serve every layout. The damage test
// patches bytes of such an image at fixed offsets of the on-disk structures, while the last two
// tests build small catalogs with unusual parent links. An image has to be on disk before the
// reader can open it.
constexpr std::uint32_t kRootFolder = 2;
constexpr std::int64_t kModified = 1700000000;  // 2023-11-14 22:13:20 UTC

HfsEntry Entry(std::uint32_t id, std::uint32_t parent, std::u16string name, bool folder, std::string data = "") {
    HfsEntry entry;
    entry.id = id;
    entry.parentId = parent;
    entry.name = std::move(name);
    entry.folder = folder;
    entry.data = std::move(data);
    entry.modified = HfsTime(kModified);
    return entry;
}

// The block size is a parameter because fragmented.bin has to fill eleven blocks plus five bytes
// in every layout. The expected paths, sizes and contents in the layout test are written against
// this list, so a change here needs a change there.
std::vector<HfsEntry> Entries(std::uint32_t blockSize) {
    std::vector<HfsEntry> e;
    e.push_back(Entry(kRootFolder, 1, u"Volume", true));
    e.push_back(Entry(16, kRootFolder, u"\u042F.txt", false, "ya"));        // U+042F: low byte '/'
    e.push_back(Entry(17, kRootFolder, u"x\u0100y", false, "a-macron"));    // U+0100: low byte NUL
    e.push_back(Entry(18, kRootFolder, u"12/31", false, "slash"));          // ':' to programs
    e.push_back(Entry(19, kRootFolder, u"sub", true));
    e.push_back(Entry(20, 19, u"fragmented.bin", false, Noise(11 * blockSize + 5, 9)));
    e.back().runs = 11;  // eight runs in the catalog, three in the extents overflow file
    // The length 21 is given because the name starts with four NULs, at which a plain literal
    // would end: 4 + 17 characters. The folder and its iNode77 must not show up in the listing.
    e.push_back(Entry(21, kRootFolder, std::u16string(u"\0\0\0\0HFS+ Private Data", 21), true));
    e.push_back(Entry(22, 21, u"iNode77", false, "linked data"));
    // The link has no data of its own. Its special value 77 leads to the file iNode77 in the
    // private folder, whose 11 bytes the reader must return for it.
    e.push_back(Entry(23, 19, u"hard link", false));
    e.back().fileType = 0x686C6E6B;  // 'hlnk'
    e.back().creator = 0x6866732B;   // 'hfs+'
    e.back().special = 77;
    e.push_back(Entry(24, kRootFolder, u"compressed", false));
    e.back().ownerFlags = 0x20;
    e.push_back(Entry(25, kRootFolder, u"empty", false));
    return e;
}

struct Layout {
    const char* label;
    std::uint16_t signature;
    std::uint32_t blockSize;
    std::uint16_t nodeSize;
    std::size_t recordsPerLeaf;
};

const Layout kLayouts[] = {
    {"HFS+, 4 KiB blocks and nodes", 0x482B, 4096, 4096, 1000},
    {"HFS+, 512-byte blocks, 8 KiB nodes, three records per leaf", 0x482B, 512, 8192, 3},
    {"HFSX, 2 KiB blocks, 512-byte nodes", 0x4858, 2048, 512, 1000},
};

HfsVolume Make(const Layout& layout, std::vector<HfsEntry> entries) {
    HfsVolumeSpec spec;
    spec.signature = layout.signature;
    spec.blockSize = layout.blockSize;
    spec.nodeSize = layout.nodeSize;
    // With three records per leaf the eleven entries spread over several leaves, so the reader has
    // to follow the leaf chain; 1000 leaves the node size as the practical limit.
    spec.recordsPerLeaf = layout.recordsPerLeaf;
    spec.entries = std::move(entries);
    return MakeHfsPlusVolume(spec);
}

TEST(LHfsPlusVolume, ReadsNamesDataAndLinksForEveryLayout) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.label);
        const HfsVolume volume = Make(layout, Entries(layout.blockSize));
        ScopedTempDir dir;
        WriteFile(dir / "volume.img", volume.bytes);
        LHfsImageReader reader;
        ASSERT_TRUE(reader.Open((dir / "volume.img").c_str())) << reader.ErrorText();
        const LImageNode& root = *reader.GetRootNode();
        EXPECT_EQ(TreePaths(root), (std::set<std::string>{"Volume/", "Volume/\xD0\xAF.txt", "Volume/x\xC4\x80y",
                                                           "Volume/12:31", "Volume/sub/", "Volume/sub/fragmented.bin",
                                                           "Volume/sub/hard link", "Volume/compressed", "Volume/empty"}));
        const LImageNode* top = root.FindChild("Volume");
        const LImageNode* sub = top->FindChild("sub");
        const LImageNode* fragmented = sub->FindChild("fragmented.bin");
        // Eight of the eleven runs come from the catalog record, so this count is reached only if
        // the extents overflow file is read too.
        EXPECT_EQ(fragmented->extents.size(), 11u);
        EXPECT_EQ(NodeBytes(volume.bytes, *fragmented), Noise(11 * layout.blockSize + 5, 9));
        // The five bytes beyond the eleventh block take up a twelfth: with 512-byte blocks, 5637
        // bytes occupy 6144.
        EXPECT_EQ(fragmented->allocatedSize, 12u * layout.blockSize);
        EXPECT_EQ(fragmented->time, kModified);
        EXPECT_EQ(NodeBytes(volume.bytes, *sub->FindChild("hard link")), "linked data");
        EXPECT_EQ(NodeBytes(volume.bytes, *top->FindChild("\xD0\xAF.txt")), "ya");
        EXPECT_FALSE(top->FindChild("compressed")->dataProblem.empty());
        // The folder's size sums all files below it: fragmented.bin, "linked data" (11) through
        // the link, "ya" (2), "a-macron" (8) and "slash" (5). The compressed and empty files add
        // nothing.
        EXPECT_EQ(top->size, 11u * layout.blockSize + 5 + 11 + 2 + 8 + 5);
        // The same volume through the reader that tries every format.
        LUdfImageReader any;
        ASSERT_TRUE(any.Open((dir / "volume.img").c_str())) << any.ErrorText();
        EXPECT_TRUE(any.IsHfsPlus());
        EXPECT_EQ(TreePaths(*any.GetRootNode()), TreePaths(root));
    }
}

TEST(LHfsPlusVolume, DamagedCatalogsFailOrListWhatTheyCan) {
    const Layout& layout = kLayouts[1];  // several leaves
    const HfsVolume clean = Make(layout, Entries(layout.blockSize));
    // Node 0 of the catalog is its header node, so the leaves looked at here start one node
    // further on.
    const std::size_t leaf1 = clean.catalogStart + layout.nodeSize;
    const std::size_t leaf2 = leaf1 + layout.nodeSize;
    ASSERT_GE(clean.leafCount, 3u);
    struct Damage {
        const char* label;
        std::function<void(std::string&)> apply;
        bool opens;
    };
    // Offsets follow the B-tree format. A node begins with its forward link, so writing 1 into
    // node 2 makes the chain run 1, 2, 1. The first record's offset is in the node's last two
    // bytes. A key follows the 14-byte node descriptor, with its name length after 2 bytes of key
    // length and 4 of parent id. The header record has the node size at 14 + 18 = 32. The volume
    // header at 1024 has the catalog's first start block at 288.
    const Damage damages[] = {
        {"a leaf chain that loops", [&](std::string& b) { PutBe32(b, leaf2, 1); }, false},
        {"a record offset past the node", [&](std::string& b) { PutBe16(b, leaf1 + layout.nodeSize - 2, 0xFFF0); },
         false},
        {"a name longer than its key", [&](std::string& b) { PutBe16(b, leaf1 + 14 + 6, 0x7FFF); }, false},
        {"a node size that is no power of two", [&](std::string& b) { PutBe16(b, clean.catalogStart + 32, 3000); },
         false},
        {"a catalog past the end of the image", [&](std::string& b) { PutBe32(b, 1024 + 288, 0x00FFFFFF); }, false},
        {"a file run past the end of the image",
         [&](std::string& b) {
             // The record of "\u042F.txt": its name in UTF-16 follows the key's
             // parent id and name length.
             const std::string name("\x04\x2F\x00.\x00t\x00x\x00t", 10);
             const std::size_t at = b.find(name, clean.catalogStart);
             ASSERT_NE(at, std::string::npos);
             const std::size_t record = at - 8;
             // The key length field does not count itself, hence the 2. Here the key is 4 + 2 + 10
             // = 16 bytes, so the file record starts at record + 18; its data fork's first start
             // block is 104 bytes in.
             const std::size_t data = record + 2 + (static_cast<std::uint8_t>(b[record]) << 8 |
                                                    static_cast<std::uint8_t>(b[record + 1]));
             PutBe32(b, data + 104, 0x00FFFFFF);
         },
         true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        // Each case patches a fresh copy, so damages never add up.
        std::string bytes = clean.bytes;
        damage.apply(bytes);
        ScopedTempDir dir;
        WriteFile(dir / "volume.img", bytes);
        LHfsImageReader reader;
        const bool opened = reader.Open((dir / "volume.img").c_str());
        EXPECT_EQ(opened, damage.opens) << reader.ErrorText();
        // An error text must be there exactly when opening fails; a bad run in one file is
        // reported on that file's node instead.
        EXPECT_EQ(reader.ErrorText().empty(), damage.opens) << reader.ErrorText();
        if (opened) {
            const LImageNode* file = reader.GetRootNode()->FindChild("Volume")->FindChild("\xD0\xAF.txt");
            ASSERT_NE(file, nullptr);
            EXPECT_FALSE(file->dataProblem.empty());
        }
    }
}

TEST(LHfsPlusVolume, ParentLoopsAndOrphansAreListedUnderTheRoot) {
    // Folders 30 and 31 name each other as parent, and 99 does not exist. The expected tree cuts
    // the loop at b, which moves to the top with a still inside it, and the orphan lands beside
    // "Volume", not in it.
    std::vector<HfsEntry> entries{Entry(kRootFolder, 1, u"Volume", true), Entry(30, 31, u"a", true),
                                  Entry(31, 30, u"b", true), Entry(32, 31, u"in b", false, "x"),
                                  Entry(33, 99, u"orphan", false, "y")};
    const HfsVolume volume = Make(kLayouts[0], entries);
    ScopedTempDir dir;
    WriteFile(dir / "volume.img", volume.bytes);
    LHfsImageReader reader;
    ASSERT_TRUE(reader.Open((dir / "volume.img").c_str())) << reader.ErrorText();
    EXPECT_EQ(TreePaths(*reader.GetRootNode()),
              (std::set<std::string>{"Volume/", "orphan", "b/", "b/a/", "b/in b"}));
}

TEST(LHfsPlusVolume, TooDeepNestingFails) {
    std::vector<HfsEntry> entries{Entry(kRootFolder, 1, u"Volume", true)};
    // Ids run from 100 to 399. The first folder hangs on the root folder and each later one on the
    // id before it, for example 101 on 100, which gives a chain 300 deep.
    for (std::uint32_t i = 0; i < 300; ++i) entries.push_back(Entry(100 + i, i == 0 ? kRootFolder : 99 + i, u"d", true));
    const HfsVolume volume = Make(kLayouts[0], entries);
    ScopedTempDir dir;
    WriteFile(dir / "volume.img", volume.bytes);
    LHfsImageReader reader;
    EXPECT_FALSE(reader.Open((dir / "volume.img").c_str()));
    EXPECT_NE(reader.ErrorText().find("nested too deeply"), std::string::npos) << reader.ErrorText();
}

}  // namespace
}  // namespace tessary::test
