// Volume names of rar sets and the walk over a volume's block headers, on
// archives written by the test generator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/rar/LRarHeaderScan.h"
#include "formats/rar/LRarVolumeNames.h"
#include "formats/rar/LUnrarInterface.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;
namespace rar = tessary::test::rar;

namespace {

// Covers two pieces of rar reading: the text work that turns one volume path into the next, and a
// scan that reports a volume's flags and entries from its block headers. The name cases need no
// archive on disk. The scan tests build archives in memory, write them into the fixture's folder
// and hand the path to LRarScanVolume. RAR4 and RAR5 archives of the same tree are held to the
// same values, so the scan has to bring both layouts to one set of constants.
TEST(RarVolumeNames, NextVolumeInBothStyles) {
    struct Case {
        const char* path;
        bool newNumbering;
        const char* next;  // null: no next name
    };
    // The digits are a minimum width: part09 becomes part10, and part9 grows to part10. In the old
    // style .r99 rolls over to the next letter, .s00. Upper case in the extension carries over.
    const Case cases[] = {
        {"/d/set.part1.rar", true, "/d/set.part2.rar"},
        {"/d/set.part09.rar", true, "/d/set.part10.rar"},
        {"/d/set.part9.rar", true, "/d/set.part10.rar"},
        {"/d/set.PART003.RAR", true, "/d/set.PART004.RAR"},
        {"/d/set.rar", true, nullptr},         // no part number
        {"/d/x.part/set.rar", true, nullptr},  // ".part" names a folder
        {"/d/set.rar", false, "/d/set.r00"},
        {"/d/SET.RAR", false, "/d/SET.R00"},
        {"/d/set.r00", false, "/d/set.r01"},
        {"/d/set.r99", false, "/d/set.s00"},
        {"/d/set.zip", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string next;
        const bool found = LRarNextVolumePath(c.path, c.newNumbering, next);
        EXPECT_EQ(found, c.next != nullptr) << c.path;
        if (c.next != nullptr) {
            EXPECT_EQ(next, c.next) << c.path;
        }
    }
    LRarPartName part;
    // The parsed width outlives the number: 07 has two digits, so part 1 is written as 01. The
    // extra dot in a.b belongs to the base name.
    ASSERT_TRUE(LRarParsePartName("/d/a.b.part07.rar", part));
    EXPECT_EQ(LRarPartPath(part, 1), "/d/a.b.part01.rar");
}

class RarHeaderScan : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
        // void.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    ScopedTempDir dir_;
};

// The tests address these entries by position, so keep their order and sizes.
std::vector<rar::Entry> SmallTree() {
    std::vector<rar::Entry> entries = {{"docs", ""}, {"docs/a.txt", "alpha\n"}, {"b.bin", std::string(5000, 'b')}};
    entries[0].folder = true;
    entries[2].encrypted = true;
    return entries;
}

TEST_F(RarHeaderScan, ReadsFlagsAndDetailsOfBothFormats) {
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "RAR5" : "RAR4");
        const std::string path = Write("x.rar", five ? rar::Rar5Archive(SmallTree()) : rar::Rar4Archive(SmallTree()));
        LRarVolumeScan scan;
        ASSERT_TRUE(LRarScanVolume(path.c_str(), scan));
        EXPECT_EQ(scan.format, five ? LRarFormat::Rar5 : LRarFormat::Rar4);
        EXPECT_TRUE(scan.complete);
        EXPECT_TRUE(scan.endFound);
        EXPECT_FALSE(scan.moreVolumes);
        EXPECT_EQ(scan.archiveFlags & ROADF_VOLUME, 0u);
        ASSERT_EQ(scan.files.size(), 3u);
        EXPECT_EQ(scan.files[0].name, "docs");
        EXPECT_EQ(scan.files[0].flags & RHDF_DIRECTORY, RHDF_DIRECTORY);
        EXPECT_EQ(scan.files[0].attributes & RAR_ATTRIBUTE_FOLDER, RAR_ATTRIBUTE_FOLDER);
        EXPECT_EQ(scan.files[1].packSize, 6u);
        EXPECT_EQ(scan.files[1].crc, rar::Crc32("alpha\n"));
        // The generator writes 0x30 into RAR4 and 0 into RAR5 for stored data; the scan reports
        // 0x30 for both.
        EXPECT_EQ(scan.files[1].method, 0x30u);
        // Likewise Unix is 3 in a RAR4 header and 1 in a RAR5 one, and 3 is expected from both.
        EXPECT_EQ(scan.files[1].hostOS, 3u);
        EXPECT_EQ(scan.files[1].flags & RHDF_ENCRYPTED, 0u);
        EXPECT_EQ(scan.files[2].flags & RHDF_ENCRYPTED, RHDF_ENCRYPTED);
        EXPECT_EQ(scan.files[2].unpackSize, 5000u);
    }
}

TEST_F(RarHeaderScan, VolumesEncryptedHeadersAndDamage) {
    rar::Options split;
    split.volumeDataSize = 2000;
    split.newNumbering = false;
    const std::vector<std::string> volumes = rar::Rar4Volumes(SmallTree(), split);
    // The limit applies to each entry part, so the 5000 bytes of b.bin split into 2000, 2000 and
    // 1000. The first volume also holds docs and docs/a.txt whole, which leaves the middle one
    // with a single file block.
    ASSERT_EQ(volumes.size(), 3u);
    LRarVolumeScan first, middle;
    ASSERT_TRUE(LRarScanVolume(Write("set.rar", volumes[0]).c_str(), first));
    ASSERT_TRUE(LRarScanVolume(Write("set.r00", volumes[1]).c_str(), middle));
    EXPECT_EQ(first.archiveFlags & (ROADF_VOLUME | ROADF_FIRSTVOLUME | ROADF_NEWNUMBERING),
              ROADF_VOLUME | ROADF_FIRSTVOLUME);
    EXPECT_EQ(middle.archiveFlags & ROADF_FIRSTVOLUME, 0u);
    EXPECT_TRUE(first.moreVolumes);
    EXPECT_EQ(first.files.back().flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER), RHDF_SPLITAFTER);
    ASSERT_EQ(middle.files.size(), 1u);
    EXPECT_EQ(middle.files[0].flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER), RHDF_SPLITBEFORE | RHDF_SPLITAFTER);

    // Encrypted headers are not a failed scan: it succeeds, sets the flag and lists no files.
    rar::Options hidden;
    hidden.encryptedHeaders = true;
    for (const std::string& bytes : {rar::Rar4Archive(SmallTree(), hidden), rar::Rar5Archive(SmallTree(), hidden)}) {
        LRarVolumeScan scan;
        ASSERT_TRUE(LRarScanVolume(Write("h.rar", bytes).c_str(), scan));
        EXPECT_TRUE(scan.headersEncrypted);
        EXPECT_EQ(scan.archiveFlags & ROADF_ENCHEADERS, ROADF_ENCHEADERS);
        EXPECT_TRUE(scan.files.empty());
    }

    // A cut archive keeps what was read before the cut; a file without a
    // signature is no rar.
    const std::string whole = rar::Rar4Archive(SmallTree());
    LRarVolumeScan cut;
    // The end block takes 7 of the 3000 bytes cut off, so b.bin keeps 2007 of its 5000.
    ASSERT_TRUE(LRarScanVolume(Write("cut.rar", whole.substr(0, whole.size() - 3000)).c_str(), cut));
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.files.size(), 3u);  // the last header is whole, its data is not
    LRarVolumeScan none;
    EXPECT_FALSE(LRarScanVolume(Write("no.rar", "PK\x03\x04 not a rar").c_str(), none));
    EXPECT_FALSE(LRarScanVolume((dir_ / "missing.rar").c_str(), none));
}

}  // namespace
