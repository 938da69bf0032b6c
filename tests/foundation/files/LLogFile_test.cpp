/*
 * Writes entries through LLogFile into temporary folders and reads the files back, checking the
 * line format, the private modes, the size limit with its single older file, and the refusal to
 * write through links.
 */
#include "foundation/files/LLogFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <unistd.h>

#include "foundation/files/LStandardFolders.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(LogFile, EntriesAreAppendedAndTheFileStaysWithinItsLimit) {
    ScopedTempDir dir;
    const std::string folder = dir / "Logs";
    {
        // This writer is gone before the next one starts, so the second must append to a file it
        // finds.
        LLogFile log(folder);
        EXPECT_TRUE(log.Write("opened a.zip"));
    }
    LLogFile log(folder, 120);
    // The line break becomes a space, which keeps every entry on one line.
    EXPECT_TRUE(log.Write("two\nlines"));
    const std::string text = ReadFile(folder + "/Tessary.log");
    EXPECT_TRUE(std::regex_match(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d opened a\\.zip\n"
                                                  "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d two lines\n")))
        << text;
    EXPECT_EQ(ModeOf(folder + "/Tessary.log"), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);

    // Past the limit the file steps aside once; the log never grows beyond it.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(log.Write("a longer entry that fills the log"));
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"Tessary.log", "Tessary.log.1"}));
    // Each long entry takes 20 bytes of time stamp, 33 of text and a line break, 54 in all. Two
    // make 108 and fit into 120, a third does not, so ten entries move the file aside several
    // times and still leave one older file.
    EXPECT_LE(ReadFile(folder + "/Tessary.log").size(), 120u);
    EXPECT_LE(ReadFile(folder + "/Tessary.log.1").size(), 120u);
    // One entry plus the ten of the loop; the entry of the first writer is not counted.
    EXPECT_EQ(log.EntriesWritten(), 11u);

    // The program's log lives in the log folder.
    LShortString logs;
    ASSERT_TRUE(GetLogFolder(logs));
    EXPECT_EQ(LLogFile::Shared().Path(), std::string(logs.c_str()) + "/Tessary.log");
}

TEST(LogFile, ALinkIsNeverFollowed) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "victim", "keep"));
    MakeFolders(dir / "Logs");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "Logs/Tessary.log").c_str()), 0);
    LLogFile linkedFile(dir / "Logs");
    EXPECT_FALSE(linkedFile.Write("x"));

    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "linked").c_str()), 0);
    // The target now exists, so the refusal below is due to the link and not to a missing folder.
    MakeFolders(dir / "elsewhere");
    LLogFile linkedFolder(dir / "linked");
    EXPECT_FALSE(linkedFolder.Write("x"));
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    EXPECT_EQ(FolderEntries(dir / "elsewhere"), std::set<std::string>{});
}
