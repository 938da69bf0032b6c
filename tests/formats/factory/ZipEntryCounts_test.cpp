// Zip archives around the 16-bit entry count, made by Python's zipfile and
// changed through the zip class the factory gives: every result must carry
// the zip64 end records whenever its count needs them, and the peers'
// own testers (`unzip -t`, `7zz t`) must accept it.

#include <gtest/gtest.h>

#include <string>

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
