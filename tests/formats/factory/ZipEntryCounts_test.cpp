// Zip archives around the 16-bit entry count, made by Python's zipfile and
// changed through the zip class the factory gives: every result must carry
// the zip64 end records whenever its count needs them, and the peers'
// own testers (`unzip -t`, `7zz t`) must accept it.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipEndRecord.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"

namespace {

using namespace tessary::test;

// A zip of `count` tiny stored entries "e/00000" ... made by Python's zipfile.
void MakeZipOf(const std::string& path, int count) {
    const std::string script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for i in range(int(sys.argv[2])):\n"
        "        z.writestr('e/%05d' % i, b'x')\n";
    ToolRun run = RunTool({"python3", "-c", script, path, std::to_string(count)});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

std::uint64_t CountOf(const std::string& path, bool* zip64) {
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo info;
    if (!LZipReadEndOfCentralDirectory(path.c_str(), record, &info)) return 0;
    *zip64 = info.zip64;
    return info.totalEntries;
}

void ExpectCount(const std::string& path, std::uint64_t count) {
    bool zip64 = false;
    EXPECT_EQ(CountOf(path, &zip64), count);
    // A count of 0xFFFF or more is stored in the zip64 end record only.
    if (count >= 0xFFFF) {
        EXPECT_TRUE(zip64);
    }
    ExpectPeersAcceptZip(path);
}

TEST(ZipEntryCounts, AddDeleteAndRenameWriteZip64EndRecordsWhenTheCountNeedsThem) {
    ScopedTempDir dir;
    const std::string base = dir / "base.zip";
    MakeZipOf(base, 65533);
    ASSERT_TRUE(WriteFile(dir / "new1.txt", "one"));
    ASSERT_TRUE(WriteFile(dir / "new2.txt", "two"));
    ASSERT_TRUE(WriteFile(dir / "new3.txt", "three"));
    LHeadlessProgress progress;

    // Adding, one entry at a time: 65,534, 65,535, 65,536.
    const std::string grown = dir / "grown.zip";
    ASSERT_EQ(RunTool({"cp", base, grown}).exitCode, 0);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("adding file " + std::to_string(n));
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(grown);
        ASSERT_NE(archive, nullptr);
        LStringList sources(1);
        sources.Add((dir / ("new" + std::to_string(n) + ".txt")).c_str());
        ASSERT_TRUE(archive->AddFiles(&progress, &sources, 0, dir.path().c_str(), ""))
            << archive->errorText.c_str();
        ExpectCount(grown, 65533 + n);
    }

    // Deleting and renaming from there: the copier writes its own end records.
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(grown);
    ASSERT_NE(archive, nullptr);
    OneItem gone("e", "00000");
    ASSERT_TRUE(archive->DeleteItems(&progress, grown.c_str(), gone.head)) << archive->errorText.c_str();
    ExpectCount(grown, 65535);
    OneItem from("e", "00002");
    OneItem renamed("e", "renamed");
    ASSERT_TRUE(archive->RenameItem(&progress, grown.c_str(), from.head, renamed.head)) << archive->errorText.c_str();
    ExpectCount(grown, 65535);
    ToolRun listing = RunTool({"unzip", "-Z1", grown});
    EXPECT_NE(listing.output.find("e/renamed\n"), std::string::npos);
}

TEST(ZipEntryCounts, PasswordsKeepTheZip64EndRecords) {
    ScopedTempDir dir;
    const std::string path = dir / "many.zip";
    MakeZipOf(path, 65536);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    LHeadlessProgress progress;
    ASSERT_EQ(archive->AddPassword(&progress, "s3cret"), LArchiveResult::Done) << archive->errorText.c_str();
    bool zip64 = false;
    EXPECT_EQ(CountOf(path, &zip64), 65536u);
    EXPECT_TRUE(zip64);
    ToolRun unzip = RunTool({"unzip", "-tqq", "-P", "s3cret", path});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output << unzip.errorOutput;
    ToolRun sevenZip = RunTool({"7zz", "t", "-bd", "-ps3cret", path});
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output;
}

}  // namespace

namespace {

// A zip whose first entry is 4 GiB and 64 KiB of zeros, stored, left as a
// hole of the file (so it costs no disk and is never written), and whose
// second entry "after.txt" lies past the 4 GiB offset: every size and offset
// of it that does not fit 32 bits is in zip64 fields.
void MakeSparseZip64(const std::string& path) {
    const std::string script = R"(
import ctypes, struct, sys, zlib
big = (1 << 32) + 65536
libz = ctypes.CDLL('libz.so.1')
libz.crc32_combine64.restype = ctypes.c_ulong
libz.crc32_combine64.argtypes = [ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int64]
block = 1 << 20
zero_block = zlib.crc32(bytes(block))
crc = 0
for _ in range(big // block):
    crc = libz.crc32_combine64(crc, zero_block, block)
after = b'after the hole\n'
central = b''
with open(sys.argv[1], 'wb') as f:
    name = b'big.bin'
    extra = struct.pack('<HHQQ', 1, 16, big, big)
    f.write(struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0x5821, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                        len(name), len(extra)) + name + extra)
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x031E, 45, 0, 0, 0, 0x5821, crc, 0xFFFFFFFF,
                           0xFFFFFFFF, len(name), len(extra), 0, 0, 0, 0o100644 << 16, 0) + name + extra
    f.seek(big, 1)
    offset = f.tell()
    name = b'after.txt'
    f.write(struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0x5821, zlib.crc32(after), len(after),
                        len(after), len(name), 0) + name + after)
    extra = struct.pack('<HHQ', 1, 8, offset)
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x031E, 45, 0, 0, 0, 0x5821, zlib.crc32(after),
                           len(after), len(after), len(name), len(extra), 0, 0, 0, 0o100644 << 16,
                           0xFFFFFFFF) + name + extra
    start = f.tell()
    f.write(central)
    end64 = f.tell()
    f.write(struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 0x031E, 45, 0, 0, 2, 2, len(central), start))
    f.write(struct.pack('<IIQI', 0x07064b50, 0, end64, 1))
    f.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(central), 0xFFFFFFFF, 0))
)";
    ToolRun run = RunTool({"python3", "-c", script, path});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

// The peers' own testers accept the named entries of the archive (the big
// hole is left out: testing it would read 4 GiB).
void ExpectPeersAcceptEntries(const std::string& path, const std::vector<std::string>& names) {
    std::vector<std::string> unzip = {"unzip", "-tqq", path};
    std::vector<std::string> sevenZip = {"7zz", "t", "-bd", path};
    unzip.insert(unzip.end(), names.begin(), names.end());
    sevenZip.insert(sevenZip.end(), names.begin(), names.end());
    ToolRun unzipRun = RunTool(unzip);
    EXPECT_EQ(unzipRun.exitCode, 0) << "unzip -t: " << unzipRun.output << unzipRun.errorOutput;
    ToolRun sevenZipRun = RunTool(sevenZip);
    EXPECT_EQ(sevenZipRun.exitCode, 0) << "7zz t: " << sevenZipRun.output << sevenZipRun.errorOutput;
    EXPECT_EQ(sevenZipRun.output.find("Headers Error"), std::string::npos) << sevenZipRun.output;
}

// Entries past the 4 GiB offset are listed and extracted, and stay readable
// by the peers after a rename, an addition and a delete through the class;
// the archive stays sparse, so none of this writes gigabytes.
TEST(Zip64Offsets, EntriesPastFourGiBAreReadAndWritten) {
    ScopedTempDir dir;
    const std::string path = dir / "sparse.zip";
    MakeSparseZip64(path);
    ExpectPeersAcceptEntries(path, {"after.txt"});

    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    const LArchiveItem* big = FindListed(*archive, "big.bin");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, (1ull << 32) + 65536);
    ASSERT_NE(FindListed(*archive, "after.txt"), nullptr);
    const std::string out = dir / "out";
    MakeFolders(out);
    LStringList names(1);
    names.Add("after.txt");
    ASSERT_EQ(archive->ExtractFiles(path.c_str(), out.c_str(), &names, LExtractOptions()), LArchiveResult::Done)
        << archive->errorText.c_str();
    EXPECT_EQ(ReadFile(out + "/after.txt"), "after the hole\n");

    LHeadlessProgress progress;
    OneItem from("", "after.txt");
    OneItem renamed("", "renamed.txt");
    ASSERT_TRUE(archive->RenameItem(&progress, path.c_str(), from.head, renamed.head)) << archive->errorText.c_str();
    ExpectPeersAcceptEntries(path, {"renamed.txt"});

    ASSERT_TRUE(WriteFile(dir / "new.txt", "added past the hole\n"));
    LStringList sources(1);
    sources.Add((dir / "new.txt").c_str());
    ASSERT_TRUE(archive->AddFiles(&progress, &sources, 0, (dir / "new.txt").c_str(), "")) << archive->errorText.c_str();
    ExpectPeersAcceptEntries(path, {"renamed.txt", "new.txt"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_LT(info.st_blocks * 512, 64 << 20) << "the copies filled the hole";

    // Without the big entry everything lies below 4 GiB again.
    OneItem gone("", "big.bin");
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), gone.head)) << archive->errorText.c_str();
    ExpectPeersAcceptZip(path);
    ToolRun listing = RunTool({"unzip", "-Z1", path});
    EXPECT_EQ(listing.output, "renamed.txt\nnew.txt\n");
}

}  // namespace
