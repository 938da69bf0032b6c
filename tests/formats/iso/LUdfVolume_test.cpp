// UDF volumes written by the test generator: the allocation forms the
// Debian tools do not write, and damaged descriptors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/iso/LDiscImageReader.h"
#include "formats/iso/LImageExtraction.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/iso/UdfGenerator.h"
#include "tests/support/ResultPrinting.h"

namespace tessary::test {
namespace {

// A symbolic link's data: one path component "target.txt".
std::string LinkComponents() {
    // The name carries its leading compression byte, so its length is 11 and the whole component
    // 15 bytes: type 5, the length 11, two zero bytes, then the name.
    const std::string name = UdfName("target.txt", false);
    std::string component(4, '\0');
    component[0] = 5;
    component[1] = static_cast<char>(name.size());
    return component + name;
}

UdfEntrySpec File(const char* name, std::string data, UdfAllocation allocation = UdfAllocation::Short, int runs = 1) {
    UdfEntrySpec spec;
    spec.name = name;
    spec.data = std::move(data);
    spec.allocation = allocation;
    spec.runs = runs;
    return spec;
}

// The order is part of the contract: the tests address entries by index (0 short.bin, 3
// continued.bin, 6 the folder "sub"), and parent values are indexes into this same list. Append
// new entries at the end, or adjust the index lists and the parent of inner.txt.
std::vector<UdfEntrySpec> Entries() {
    std::vector<UdfEntrySpec> e;
    // 10247 bytes take 6 blocks, so three runs get 2 blocks each and the last one holds 2055
    // bytes. The odd 7 bytes make the file end inside a block.
    e.push_back(File("short.bin", Noise(5 * 2048 + 7, 1), UdfAllocation::Short, 3));
    e.push_back(File("long.bin", Noise(3 * 2048 + 1, 2), UdfAllocation::Long, 2));
    e.push_back(File("embedded.txt", "kept inside the entry", UdfAllocation::Embedded));
    e.push_back(File("continued.bin", Noise(6 * 2048, 3), UdfAllocation::Short, 4));
    // Six blocks in four runs give extents of 1, 1, 1 and 3 blocks. The file entry then holds the
    // first descriptor and a link to an allocation extent descriptor with the other three.
    e.back().continuation = true;
    e.push_back(File("extended entry.bin", Noise(100, 4)));
    e.back().extendedEntry = true;
    e.push_back(File("ext_ad.bin", Noise(100, 5), UdfAllocation::Extended));
    e.push_back(File("sub", ""));
    e.back().folder = true;
    e.push_back(File("inner.txt", "inner"));
    // Index 6 is "sub", pushed just before.
    e.back().parent = 6;
    e.push_back(File("gone.txt", "deleted"));
    e.back().deleted = true;
    e.push_back(File("caf\xC3\xA9.txt", "8-bit name"));
    e.push_back(File("\xD0\xAF.txt", "16-bit name"));
    // U+042F does not fit in 8 bits, while the U+00E9 of the entry before does; together they
    // cover both name compressions.
    e.back().wide = true;
    e.push_back(File("link", LinkComponents()));
    e.back().fileType = 12;
    return e;
}

// The image stays in the folder as udf.img, where the extraction test picks it up again by path. A
// second call with the same folder replaces the first image.
bool ReadImage(const std::string& bytes, LUdfImageReader& reader, const ScopedTempDir& dir) {
    WriteFile(dir / "udf.img", bytes);
    return reader.Open((dir / "udf.img").c_str());
}

TEST(LUdfVolume, ReadsEveryAllocationFormAndSkipsDeletedNames) {
    const std::vector<UdfEntrySpec> entries = Entries();
    UdfLayoutOptions moved;
    // This layout makes the reader look for the anchor in the last sector and follow the logical
    // volume descriptor to the file set, instead of finding either at its usual place.
    moved.anchorAt256 = false;
    moved.fileSetBlock = 5;
    for (const UdfLayoutOptions& options : {UdfLayoutOptions{}, moved}) {
        SCOPED_TRACE(options.anchorAt256 ? "anchor at 256" : "anchor in the last sector only, file set at block 5");
        const UdfImage image = MakeUdfImage(entries, options);
        ScopedTempDir dir;
        LUdfImageReader reader;
        ASSERT_TRUE(ReadImage(image.bytes, reader, dir)) << reader.ErrorText();
        EXPECT_TRUE(reader.IsUdf());
        const LImageNode& root = *reader.GetRootNode();
        EXPECT_EQ(TreePaths(root), (std::set<std::string>{"short.bin", "long.bin", "embedded.txt", "continued.bin",
                                                            "extended entry.bin", "ext_ad.bin", "sub/", "sub/inner.txt",
                                                            "caf\xC3\xA9.txt", "\xD0\xAF.txt", "link"}));
        // Left out are 5, whose data cannot be mapped, 6, the folder, 8, the deleted name, and 11,
        // the link, whose target is checked below.
        for (const std::size_t i : {0, 1, 2, 3, 4, 7, 9, 10}) {
            const std::string path = entries[i].parent < 0 ? entries[i].name : "sub/" + entries[i].name;
            SCOPED_TRACE(path);
            const LImageNode* node = entries[i].parent < 0 ? root.FindChild(entries[i].name)
                                                           : root.FindChild("sub")->FindChild(entries[i].name);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->dataProblem.empty()) << node->dataProblem;
            EXPECT_EQ(node->size, entries[i].data.size());
            EXPECT_EQ(NodeBytes(image.bytes, *node), entries[i].data);
        }
        // The generator leaves a free block after each run, so neighbouring extents cannot be
        // merged and the count must equal the runs asked for.
        EXPECT_EQ(root.FindChild("short.bin")->extents.size(), 3u);
        EXPECT_EQ(root.FindChild("continued.bin")->extents.size(), 4u);
        EXPECT_FALSE(root.FindChild("ext_ad.bin")->dataProblem.empty());
        const LImageNode* link = root.FindChild("link");
        EXPECT_TRUE(link->isLink);
        EXPECT_EQ(link->linkTarget, "target.txt");
        EXPECT_EQ(root.FindChild("short.bin")->time, 1709528767);  // 2024-03-04 05:06:07 UTC
    }
}

TEST(LUdfVolume, DamagedDescriptorsFailOrMarkTheFile) {
    const std::vector<UdfEntrySpec> entries = Entries();
    const UdfImage clean = MakeUdfImage(entries);
    const std::size_t file = clean.entryPositions[0];   // short.bin's file entry
    const std::size_t sub = clean.entryPositions[6];    // the folder's file entry
    const std::size_t id = clean.idPositions[0];        // short.bin's identifier
    const std::size_t subId = clean.idPositions[6];
    struct Damage {
        const char* label;
        std::size_t at;       // the descriptor to change (resealed unless stated)
        std::size_t field;    // offset of the 32-bit (or 8-bit when small) field
        std::uint32_t value;
        int width;            // bytes written: 1, 2 or 4
        bool reseal;
        bool opens;           // else the whole read fails
    };
    // The generator records byte positions, but an identifier names a logical block: with the file
    // set at block 0 the root entry lies one block further on, which gives 1.
    const std::uint32_t rootBlock = static_cast<std::uint32_t>((clean.rootEntry - clean.partitionStart) / 2048);
    // Offsets count from the start of the descriptor. A plain file entry's descriptors begin at
    // 176, so 180 is the block number of short.bin's first extent. In an identifier, 24 is the
    // block of the entry it names; pointing the one for "sub" at the root makes a cycle. Damage to
    // one file's entry leaves the volume readable, while damage to a folder, the file set or the
    // logical volume fails the whole read.
    const Damage damages[] = {
        {"a file entry whose CRC does not match", file, 60, 1, 1, false, true},
        {"a file entry with L_EA past its block", file, 168, 5000, 4, true, true},
        {"a file entry with L_AD past its block", file, 172, 0x7FFFFFFF, 4, true, true},
        {"a file extent outside the partition", file, 180, 0x00FFFFFF, 4, true, true},
        {"a folder entry whose checksum does not match", sub, 4, 0x5A, 1, false, false},
        {"an identifier with L_IU past its folder", id, 36, 0xFFFF, 2, true, false},
        {"an identifier with L_FI past its folder", id, 19, 0xFF, 1, true, false},
        {"a folder that holds the root folder", subId, 24, rootBlock, 4, true, false},
        {"a file set descriptor whose CRC does not match", clean.fileSet, 100, 1, 1, false, false},
        {"a partition map table longer than its descriptor", clean.logicalVolume, 264, 5000, 4, true, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        // Each case starts from a fresh copy, so damages do not add up.
        std::string bytes = clean.bytes;
        if (damage.width == 1) bytes[damage.at + damage.field] = static_cast<char>(damage.value);
        if (damage.width == 2) PutLe16(bytes, damage.at + damage.field, static_cast<std::uint16_t>(damage.value));
        if (damage.width == 4) PutLe32(bytes, damage.at + damage.field, damage.value);
        // With a correct tag the reader gets past the checksum and CRC and has to judge the
        // damaged field itself. Cases that test the tag leave it broken.
        if (damage.reseal) ResealUdfTag(bytes, damage.at);
        ScopedTempDir dir;
        LUdfImageReader reader;
        WriteFile(dir / "udf.img", bytes);
        const bool opened = reader.Open((dir / "udf.img").c_str());
        // A UDF volume that cannot be read has no ISO 9660 volume to fall back on here.
        EXPECT_EQ(opened, damage.opens) << reader.ErrorText();
        if (!opened) {
            EXPECT_NE(reader.ErrorText().find("UDF"), std::string::npos) << reader.ErrorText();
            continue;
        }
        // The damages that still let the volume open all hit short.bin, so this is the node that
        // must carry the problem text.
        const LImageNode* node = reader.GetRootNode()->FindChild("short.bin");
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->dataProblem.empty());
    }
}

TEST(LUdfVolume, FoldersInSeveralExtentsAndTooDeepNesting) {
    std::vector<UdfEntrySpec> entries{File("many", "")};
    entries[0].folder = true;
    // The folder's data comes to 6000 bytes: 40 for the parent identifier, 10 of 56 bytes and 90
    // of 60. That is 3 blocks, split into runs of 1 and 2. The identifier of file 34 starts at
    // 2040 and crosses the end of the first extent at 2048, so the reader must join the extents
    // before it parses them.
    entries[0].runs = 2;
    std::set<std::string> expected{"many/"};
    for (int i = 0; i < 100; ++i) {
        const std::string name = "file number " + std::to_string(i) + ".txt";
        entries.push_back(File(name.c_str(), name));
        entries.back().parent = 0;
        expected.insert("many/" + name);
    }
    const UdfImage image = MakeUdfImage(entries);
    ScopedTempDir dir;
    LUdfImageReader reader;
    ASSERT_TRUE(ReadImage(image.bytes, reader, dir)) << reader.ErrorText();
    EXPECT_EQ(TreePaths(*reader.GetRootNode()), expected);

    std::vector<UdfEntrySpec> deep;
    for (int i = 0; i < 300; ++i) {
        deep.push_back(File("d", ""));
        deep.back().folder = true;
        // Each folder lies in the one before it; the first gets -1, the root, which makes a chain
        // 300 deep.
        deep.back().parent = i - 1;
    }
    LUdfImageReader deepReader;
    EXPECT_FALSE(ReadImage(MakeUdfImage(deep).bytes, deepReader, dir));
    EXPECT_NE(deepReader.ErrorText().find("nested too deeply"), std::string::npos) << deepReader.ErrorText();
}

// A file whose data the reader cannot map fails its extraction by name;
// the others extract.
TEST(LUdfVolume, UnreadableAllocationsFailTheirFileOnly) {
    const std::vector<UdfEntrySpec> entries = Entries();
    const UdfImage image = MakeUdfImage(entries);
    ScopedTempDir dir;
    LUdfImageReader reader;
    ASSERT_TRUE(ReadImage(image.bytes, reader, dir)) << reader.ErrorText();
    LImageExtractJob job;
    job.imagePath = dir / "udf.img";
    job.root = reader.GetRootNode();
    job.destination = dir / "out";
    LHeadlessProgress progress;
    // One file that cannot be read makes the whole result Failed, yet the files after it are still
    // written, as the checks below show.
    EXPECT_EQ(ExtractAllImageItemsWorker(progress, job), LTaskResult::Failed);
    EXPECT_EQ(job.problems, (std::vector<std::string>{"\"ext_ad.bin\" was not extracted: its data is described by "
                                                      "extended allocation descriptors, which this program does not "
                                                      "read."}));
    EXPECT_FALSE(PathExists(dir / "out/ext_ad.bin"));
    EXPECT_EQ(ReadFile(dir / "out/continued.bin"), entries[3].data);
    EXPECT_EQ(ReadFile(dir / "out/embedded.txt"), entries[2].data);
    EXPECT_EQ(TreeContents(dir / "out")["link"], "l:target.txt");  // a link comes out as a link
}

}  // namespace
}  // namespace tessary::test
