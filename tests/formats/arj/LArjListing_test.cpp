// Reading the arj tool's output: listings of archives made here by the tool,
// and the verdict on its runs.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "formats/arj/LArjListing.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::MakeFolders;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

namespace {

// Runs the real arj tool over a small tree and hands its verbose listing to LArjParseListing, then
// repeats the parse on hand-written text with one damaged entry. Output and exit status of further
// runs feed the checks on LArjRunSucceeded, LArjShowsPasswordNeeded and LArjFailureLine. Expected
// times come from the helper below, which reads its parts as local time, because the listing
// prints no zone, and leaves the daylight saving choice to mktime through tm_isdst = -1.
std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

TEST(ArjListing, ListsWhatTheToolStored) {
    ScopedTempDir dir;
    const std::string tree = dir / "tree";
    MakeFolders(tree + "/folder/sub");
    MakeFolders(tree + "/empty");
    ASSERT_TRUE(WriteFile(tree + "/old.txt", "hello\n"));
    ASSERT_TRUE(WriteFile(tree + "/with blank.txt", std::string(5000, 'x')));
    ASSERT_TRUE(WriteFile(tree + "/\xC3\xBCn\xC3\xAF.txt", "u"));
    ASSERT_TRUE(WriteFile(tree + "/folder/sub/d.txt", "d"));
    // The time must be set before the tool packs the file. touch reads the text as local time,
    // just as Local does, so the two agree in whatever zone the test runs.
    ASSERT_EQ(RunTool({"touch", "-d", "1998-03-04 05:06:07", tree + "/old.txt"}).exitCode, 0);
    ASSERT_EQ(RunTool({"arj", "a", "-y", "-r", "-a1", "--", dir / "plain.arj", "*"}, tree).exitCode, 0);
    ASSERT_EQ(RunTool({"arj", "a", "-y", "-r", "-gsecret", "--", dir / "garbled.arj", "*"}, tree).exitCode, 0);

    const tessary::test::ToolRun plain = RunTool({"arj", "v", "-y", "--", dir / "plain.arj"});
    ASSERT_EQ(plain.exitCode, 0);
    std::vector<LArjEntry> entries;
    // Starts at a value the run cannot yield, so the zero checked below proves that the parser
    // wrote the count.
    std::size_t unreadable = 99;
    ASSERT_TRUE(LArjParseListing(plain.output, entries, &unreadable));
    EXPECT_EQ(unreadable, 0u);
    // Answers a pointer into entries, which holds only until the vector is filled again for the
    // garbled listing.
    auto find = [&](const std::string& name) -> const LArjEntry* {
        for (const LArjEntry& entry : entries) {
            if (entry.name == name) return &entry;
        }
        return nullptr;
    };
    // Four files and three folders: folder, folder/sub and empty each have an entry of their own.
    ASSERT_EQ(entries.size(), 7u);
    // The sequence counts from 1 in the order of the listing.
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].sequence, i + 1);
    const LArjEntry* old = find("old.txt");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->size, 6u);
    EXPECT_EQ(old->modified, Local(1998, 3, 4, 5, 6, 7));  // a two-digit 98 is 1998
    EXPECT_FALSE(old->isFolder);
    const LArjEntry* blank = find("with blank.txt");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->size, 5000u);
    // 5000 equal bytes pack well, so a packed size below the original shows that the two columns
    // are not mixed up.
    EXPECT_LT(blank->packedSize, 5000u);
    // The name holds two-byte UTF-8 characters, which must come through the tool and the parser
    // byte for byte.
    EXPECT_NE(find("\xC3\xBCn\xC3\xAF.txt"), nullptr);
    EXPECT_NE(find("folder/sub/d.txt"), nullptr);
    for (const char* folder : {"folder", "folder/sub", "empty"}) {
        ASSERT_NE(find(folder), nullptr) << folder;
        EXPECT_TRUE(find(folder)->isFolder) << folder;
    }
    EXPECT_FALSE(find("old.txt")->encrypted);

    const tessary::test::ToolRun garbled = RunTool({"arj", "v", "-y", "--", dir / "garbled.arj"});
    // The vector still holds the plain entries. The parser has to replace them, as an unencrypted
    // one left over would fail the loop below.
    ASSERT_TRUE(LArjParseListing(garbled.output, entries));
    // Without this check the loop would pass on an empty list.
    ASSERT_FALSE(entries.empty());
    for (const LArjEntry& entry : entries) EXPECT_TRUE(entry.encrypted) << entry.name;

    // Any run on an existing archive prints "Archive created:"; only the exit
    // status and the error count tell.
    const tessary::test::ToolRun missing = RunTool({"arj", "v", "-y", "--", dir / "missing.arj"});
    EXPECT_EQ(missing.exitCode, 6);
    // The verdict takes the program's own result type, so the outcome of each test run is copied
    // into it by hand.
    LToolResult result;
    result.end = LToolEnd::Exited;
    result.exitCode = 0;
    result.output = plain.output;
    EXPECT_TRUE(LArjRunSucceeded(result));
    const tessary::test::ToolRun noPassword = RunTool({"arj", "t", "-y", "--", dir / "garbled.arj"});
    result.exitCode = noPassword.exitCode;
    result.output = noPassword.output;
    // Shows that the misleading line is present in this failed run too, so the verdict cannot rest
    // on it.
    EXPECT_NE(result.output.find("Archive created:"), std::string::npos);
    EXPECT_FALSE(LArjRunSucceeded(result));
    EXPECT_TRUE(LArjShowsPasswordNeeded(result.output));
    EXPECT_EQ(LArjFailureLine(missing.output), "Can't find " + (dir / "missing.arj"));
}

TEST(ArjListing, RejectsWhatIsNoListing) {
    std::vector<LArjEntry> entries;
    // A banner and an error message without the table are no listing at all, which is a failure
    // and not an empty archive.
    EXPECT_FALSE(LArjParseListing("ARJ32 v 3.10\n\nCan't find x.arj\n", entries));
    // A name line whose data line is damaged is left out and counted.
    const std::string damaged =
        "Rev/Host OS    Original Compressed Ratio DateTime modified Attributes/GUA BPMGS\n"
        "------------ ---------- ---------- ----- ----------------- -------------- -----\n"
        "001) good.txt\n"
        " 11 UNIX              6          6 1.000 26-12-12 04:59:21 -rw-r--r-- ---  +0  \n"
        "002) bad.txt\n"
        " 11 UNIX            ??x          6 1.000 26-13-12 04:59:21 -rw-r--r-- ---  +0  \n"
        "------------ ---------- ---------- -----\n";
    std::size_t unreadable = 0;
    // One bad entry does not fail the parse: the result stays true and only the count tells of the
    // loss. Entry 002 has letters in its size and a month 13.
    ASSERT_TRUE(LArjParseListing(damaged, entries, &unreadable));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "good.txt");
    EXPECT_EQ(unreadable, 1u);
    // Two-digit years fall into two centuries: 00 becomes 2000, while 80 becomes 1980.
    EXPECT_EQ(LArjListedTime("00-01-01", "00:00:00"), Local(2000, 1, 1, 0, 0, 0));
    EXPECT_EQ(LArjListedTime("80-01-01", "00:00:00"), Local(1980, 1, 1, 0, 0, 0));
    // February has no day 30 and a stray character follows the date, so the answer is -1 and not a
    // time rolled over into March.
    EXPECT_EQ(LArjListedTime("26-02-30x", "00:00:00"), -1);
}

}  // namespace
